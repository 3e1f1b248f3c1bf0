#pragma once
// A lock on a folder that holds across the machines sharing it: a file in
// the folder naming its holder's machine, boot and process, made in one step
// (written beside it and hard-linked into place, so that it is never seen
// half written). Whether the holder still runs can be told only on its own
// machine: there a lock of an ended process, or of an earlier boot, is taken
// over; a lock of another machine is left to its holder, or to the user.
#include <string>

// Who holds a lock, as its file says.
struct LockHolder {
    std::string host;
    std::string boot;
    long pid = 0;
};

class CFolderLock {
public:
    enum class State {
        Taken,      // this process holds the lock now
        HeldHere,   // a process of this machine that runs holds it
        HeldAway,   // a process of another machine holds it, or held it
        Unreadable, // something stands at the lock's name that is not a lock
        Failed,     // the lock file could not be made (`error`)
    };
    struct Outcome {
        State state = State::Failed;
        LockHolder holder; // for HeldHere and HeldAway
        int error = 0;     // for Failed
    };

    CFolderLock() = default;
    // Releases a lock taken.
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the lock file at `path`, taking over one its holder left behind.
    Outcome Take(const std::string& path);
    // Removes the lock file if it is still this process's.
    void Release();
    bool Held() const { return !m_path.empty(); }

private:
    std::string m_path;
    std::string m_text; // what the lock file says
};

// The text of a lock file for `holder`, and its reading back (false for a
// text that is not a lock's).
std::string LockText(const LockHolder& holder);
bool ParseLockText(const std::string& text, LockHolder& holder);
// Whether a lock of `holder` may be taken over by this process: it is of
// this machine and its process has ended, or it is of an earlier boot.
bool LockLeftBehind(const LockHolder& holder);
