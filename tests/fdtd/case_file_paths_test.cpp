// Case files on the file system: what may stand at the path a case is read
// from or saved to, the permission bits a replaced file keeps, and the
// temporaries of saves that were killed.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"
#include "support/recording_messages.h"
#include "support/small_case.h"

namespace fs = std::filesystem;

namespace {
// Plain text rather than a case, so finding it again with ReadWhole() shows that a save left the
// file alone, while a successful Loads() shows that the file was replaced.
constexpr const char* kOld = "an older file that must survive";

// The tests' small case (support/small_case.h).
CAParam SmallCase()
{
    return small_case::Param();
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads raw bytes, whitespace included. A file that cannot be opened gives an empty string,
    // which then fails the comparison with kOld.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller changes the mode or saves over the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

unsigned ModeOf(const fs::path& path)
{
    struct stat st;
    // lstat() reports on a link itself, so a test that wants the mode of a link's target has to
    // pass the target's path.
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky: 0100640
    // becomes 0640.
    return st.st_mode & 07777;
}

// Turns a failed load into false, whatever the exception says. The parameters and data are new on
// each call, so nothing from an earlier load can make a bad file look good.
bool Loads(const fs::path& path)
{
    CAParam param;
    CAData data;
    try {
        LoadCaseFile(path.string(), param, data);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A process id that no process has: a child that has ended and was reaped.
pid_t DeadPid()
{
    const pid_t child = ::fork();
    // _exit() skips the exit handlers and the stdio buffers copied from the parent, so test output
    // is not written twice.
    if (child == 0)
        ::_exit(0);
    // Until it is reaped, the ended child is a zombie whose id still counts as existing, so the
    // wait has to come before the id is returned.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Gives each test an empty folder and a known umask, and puts both back afterwards. The tests name
// their files relative to m_folder, so Entries() can list the complete effect of a save.
class CaseFilePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test is named like "IsCheckedBeforeTheRunAndAtTheSave/NewFile"; the
        // slash would otherwise make a nested folder.
        std::replace(test.begin(), test.end(), '/', '_');
        // The process id keeps parallel runs of the test program apart, and the test name keeps
        // the tests of one run apart.
        m_folder = fs::temp_directory_path() /
                   ("tm_case_paths_" + std::to_string(::getpid()) + "_" + test);
        // An earlier run that was cut off may have left a folder of the same name, and its files
        // would show up in Entries().
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // The umask belongs to the whole process, so the old one is kept for TearDown(). With 022
        // a new file asked for as 0666 gets 0644, the mode the NewFile row expects.
        m_umask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(m_umask);
        // A test may have taken write permission from the folder, and without it the entries
        // inside could not be deleted.
        fs::permissions(m_folder, fs::perms::owner_all);
        fs::remove_all(m_folder);
    }

    // Names of everything in the folder, hidden temporaries included. The order of a directory
    // listing is unspecified, so the names are sorted to make two listings comparable.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
    mode_t m_umask = 022;
};

// ------------------------------------------------------------------ load ---

TEST_F(CaseFilePaths, LoadReadsRegularFilesOnlyAndNeverBlocks)
{
    CAParam param = SmallCase();
    CAData data;
    const fs::path good = m_folder / "good.tmcase";
    SaveCaseFile(good.string(), param, data);
    // Nobody opens this pipe for writing, so a plain blocking open for reading would hang here.
    // That the test comes to an end is what shows that loading does not block.
    ASSERT_EQ(::mkfifo((m_folder / "pipe").c_str(), 0600), 0);
    fs::create_directory(m_folder / "folder.tmcase");
    fs::create_symlink(m_folder / "pipe", m_folder / "to-pipe.tmcase");
    fs::create_symlink(good, m_folder / "to-good.tmcase");

    const struct {
        std::string path;
        std::string error; // empty: loads
    } cases[] = {
        {(m_folder / "pipe").string(), "it is a FIFO, not a regular file"},
        {(m_folder / "to-pipe.tmcase").string(), "it is a FIFO, not a regular file"},
        {(m_folder / "folder.tmcase").string(), "it is a folder, not a regular file"},
        {"/dev/null", "it is a character device, not a regular file"},
        {(m_folder / "to-good.tmcase").string(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CAParam loaded;
        CAData grid;
        // Both outcomes are checked whichever one occurs: a load that should have failed trips the
        // comparison of c.error with "", and an unexpected error trips the comparison of the
        // message.
        try {
            LoadCaseFile(c.path, loaded, grid);
            EXPECT_EQ(c.error, "");
            EXPECT_EQ(loaded.m_xCells, 41);
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + c.path + ": " + c.error);
            // The refusal has to come before any cells are allocated.
            EXPECT_EQ(grid.m_grid, nullptr);
        }
    }
}

// ------------------------------------------------------------------ save ---

// What stands at the path before a save, and what must be true afterwards.
struct TargetCase {
    const char* name;
    // Runs inside the test, since the folder does not exist yet when the table is built.
    std::function<fs::path(const fs::path& folder)> make; // returns the path to save to
    bool follow;
    std::string error; // empty: saved; else the reason after "Cannot write to file <path>: "
    // Called after a successful save and after a refusal alike, so it has to hold for the outcome
    // its row expects.
    std::function<void(const fs::path& folder, const fs::path& path)> check;
};

// The table is built before any test runs, and the locals below are gone by then. The lambdas
// therefore capture modes, targets and helpers by value and get the folder as an argument.
std::vector<TargetCase> TargetCases()
{
    // The mode is set by chmod after writing, so the umask has no part in it and bits such as 0604
    // arrive exactly as given.
    auto regular = [](unsigned mode) {
        return [mode](const fs::path& f) {
            WriteWhole(f / "case.tmcase", kOld);
            ::chmod((f / "case.tmcase").c_str(), mode);
            return f / "case.tmcase";
        };
    };
    auto keeps = [](unsigned mode) {
        return [mode](const fs::path&, const fs::path& p) {
            EXPECT_TRUE(Loads(p));
            EXPECT_EQ(ModeOf(p), mode);
        };
    };
    auto oldStays = [](const fs::path& f, const fs::path&) {
        EXPECT_EQ(ReadWhole(f / "case.tmcase"), kOld);
    };
    auto fifo = [](const fs::path& f) {
        EXPECT_EQ(::mkfifo((f / "pipe").c_str(), 0600), 0);
        return f / "pipe";
    };
    // A relative target is placed in the test's folder, while an absolute one such as /dev/null is
    // used as it stands. The target is not created, which is how the dangling link comes about.
    auto linkTo = [](const fs::path& target) {
        return [target](const fs::path& f) {
            fs::create_symlink(target.is_absolute() ? target : f / target, f / "link.tmcase");
            return f / "link.tmcase";
        };
    };
    // The target gets 0640 because a new file would get 0644 under the fixture's umask; finding
    // 0640 after the save shows that the bits were taken over from the target.
    auto linkToOld = [](const fs::path& f) {
        WriteWhole(f / "case.tmcase", kOld);
        ::chmod((f / "case.tmcase").c_str(), 0640);
        fs::create_symlink(f / "case.tmcase", f / "link.tmcase");
        return f / "link.tmcase";
    };
    return {
        {"NewFile", [](const fs::path& f) { return f / "new.tmcase"; }, true, "",
         keeps(0644)},
        {"RegularFileKeepsItsBits", regular(0640), true, "", keeps(0640)},
        {"ReadOnlyFileKeepsItsBits", regular(0444), true, "", keeps(0444)},
        {"OddBitsAreKept", regular(0604), true, "", keeps(0604)},
        {"Fifo", fifo, true, "it is a FIFO, not a regular file",
         [](const fs::path& f, const fs::path&) {
             EXPECT_TRUE(fs::is_fifo(f / "pipe"));
         }},
        {"Folder", [](const fs::path& f) { fs::create_directory(f / "sub.tmcase"); return f / "sub.tmcase"; },
         true, "it is a folder, not a regular file",
         [](const fs::path& f, const fs::path&) { EXPECT_TRUE(fs::is_directory(f / "sub.tmcase")); }},
        {"NullDevice", [](const fs::path&) { return fs::path("/dev/null"); }, true,
         "it is a character device, not a regular file",
         [](const fs::path&, const fs::path& p) { EXPECT_TRUE(fs::is_character_file(p)); }},
        {"LinkFollowedReplacesItsTarget", linkToOld, true, "",
         [](const fs::path& f, const fs::path& p) {
             // The link has to survive as a link: the save replaces the file behind it, not the
             // link's own directory entry.
             EXPECT_TRUE(fs::is_symlink(p));
             EXPECT_TRUE(Loads(f / "case.tmcase"));
             EXPECT_EQ(ModeOf(f / "case.tmcase"), 0640u);
         }},
        {"LinkNotFollowed", linkToOld, false,
         "it is a symbolic link, and this save does not follow one",
         [](const fs::path& f, const fs::path& p) {
             EXPECT_TRUE(fs::is_symlink(p));
             EXPECT_EQ(ReadWhole(f / "case.tmcase"), kOld);
         }},
        {"LinkToFifo",
         [fifo](const fs::path& f) {
             // Called for the pipe it creates; the path to save to is the link made next.
             fifo(f);
             fs::create_symlink(f / "pipe", f / "link.tmcase");
             return f / "link.tmcase";
         },
         true, "it is a symbolic link to a FIFO, not to a regular file",
         [](const fs::path& f, const fs::path& p) {
             EXPECT_TRUE(fs::is_symlink(p));
             EXPECT_TRUE(fs::is_fifo(f / "pipe"));
         }},
        {"LinkToNullDevice", linkTo("/dev/null"), true,
         "it is a symbolic link to a character device, not to a regular file",
         [](const fs::path&, const fs::path& p) { EXPECT_TRUE(fs::is_symlink(p)); }},
        {"DanglingLinkCreatesNothing", linkTo("elsewhere.tmcase"), true,
         "it is a symbolic link to a file that does not exist",
         [](const fs::path& f, const fs::path&) { EXPECT_FALSE(fs::exists(f / "elsewhere.tmcase")); }},
        {"MissingFolder", [](const fs::path& f) { return f / "missing" / "x.tmcase"; }, true,
         "its folder cannot be written: No such file or directory",
         [](const fs::path& f, const fs::path&) { EXPECT_FALSE(fs::exists(f / "missing")); }},
        {"RegularFileNotFollowingLinks", regular(0600), false, "", keeps(0600)},
        {"OldFileStaysOnRefusal",
         [](const fs::path& f) {
             // An old file beside the refused folder, to show that a refusal leaves its neighbours
             // alone too.
             WriteWhole(f / "case.tmcase", kOld);
             fs::create_directory(f / "sub.tmcase");
             return f / "sub.tmcase";
         },
         true, "it is a folder, not a regular file", oldStays},
    };
}

// GoogleTest finds this by argument-dependent lookup and prints a row by its name instead of
// dumping its bytes.
void PrintTo(const TargetCase& row, std::ostream* os) { *os << row.name; }

class SaveTarget : public CaseFilePaths, public ::testing::WithParamInterface<TargetCase> {};

// Puts each row through the early check and through the save itself. The two must agree: both
// accept, or both refuse with the same message.
TEST_P(SaveTarget, IsCheckedBeforeTheRunAndAtTheSave)
{
    const TargetCase& row = GetParam();
    const fs::path path = row.make(m_folder);
    // Taken after make(), so it includes what the row itself put there.
    const std::vector<std::string> before = Entries();
    CAParam param = SmallCase();
    CAData data;
    // The message names the path as the caller gave it, even where the trouble lies with the
    // target of a link.
    const std::string expected = "Cannot write to file " + path.string() + ": " + row.error;
    if (row.error.empty()) {
        EXPECT_NO_THROW(CheckSaveTarget(path.string(), row.follow));
        EXPECT_NO_THROW(SaveCaseFile(path.string(), param, data, row.follow));
    } else {
        // Pass 0 is the check and pass 1 the save. The save must refuse by itself, without relying
        // on a caller having checked first.
        for (int pass = 0; pass < 2; ++pass) {
            try {
                if (pass == 0)
                    CheckSaveTarget(path.string(), row.follow);
                else
                    SaveCaseFile(path.string(), param, data, row.follow);
                ADD_FAILURE() << (pass == 0 ? "checked" : "saved");
            } catch (const FileError& e) {
                EXPECT_EQ(std::string(e.what()), expected);
            }
        }
        // This compares names alone; the contents and types of the entries are left to the row's
        // own check.
        EXPECT_EQ(Entries(), before); // no temporary, nothing replaced
    }
    row.check(m_folder, path);
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveTarget, ::testing::ValuesIn(TargetCases()),
                         [](const ::testing::TestParamInfo<TargetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CaseFilePaths, CheckTellsWhatASaveWouldReplace)
{
    WriteWhole(m_folder / "rw.tmcase", kOld);
    ::chmod((m_folder / "rw.tmcase").c_str(), 0644);
    WriteWhole(m_folder / "ro.tmcase", kOld);
    ::chmod((m_folder / "ro.tmcase").c_str(), 0444);
    fs::create_symlink(m_folder / "ro.tmcase", m_folder / "to-ro.tmcase");
    const struct {
        const char* name;
        // For a link this is its target, so the caller learns which file would really be lost.
        const char* file; // what the save would replace or create
        bool exists, readOnly;
    } cases[] = {
        {"new.tmcase", "new.tmcase", false, false},
        {"rw.tmcase", "rw.tmcase", true, false},
        {"ro.tmcase", "ro.tmcase", true, true}, // read-only even for the superuser
        {"to-ro.tmcase", "ro.tmcase", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The follow argument is left out here, and the to-ro.tmcase row shows that links are then
        // followed.
        const SaveTargetState state = CheckSaveTarget((m_folder / c.name).string());
        EXPECT_EQ(fs::path(state.file), m_folder / c.file);
        EXPECT_EQ(state.exists, c.exists);
        EXPECT_EQ(state.readOnly, c.readOnly);
    }
    // Checking a path must not create the file as a side effect.
    EXPECT_FALSE(fs::exists(m_folder / "new.tmcase"));
}

TEST_F(CaseFilePaths, LinkOfAnotherUserInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to give a link to another user";
    // The mode 01777 set below, writable by all and sticky as in /tmp, makes this a shared folder.
    // The refusal needs both that and a link owned by someone else.
    const fs::path shared = m_folder / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    WriteWhole(m_folder / "victim.tmcase", kOld);
    const fs::path link = shared / "out.tmcase";
    fs::create_symlink(m_folder / "victim.tmcase", link);
    // lchown() changes the owner of the link itself; chown() would follow it and give away the
    // victim file.
    ASSERT_EQ(::lchown(link.c_str(), 54321, 54321), 0);

    CAParam param = SmallCase();
    CAData data;
    for (int pass = 0; pass < 2; ++pass) {
        try {
            if (pass == 0)
                CheckSaveTarget(link.string());
            else
                SaveCaseFile(link.string(), param, data);
            ADD_FAILURE() << "followed";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write to file " + link.string() +
                          ": it is a symbolic link of another user in a shared folder");
        }
    }
    EXPECT_EQ(ReadWhole(m_folder / "victim.tmcase"), kOld);

    // The same link in a folder that is not shared is followed.
    ::chmod(shared.c_str(), 0755);
    // The link still belongs to the other user and only the folder's mode has changed, so this
    // save shows that the owner alone is no reason to refuse.
    SaveCaseFile(link.string(), param, data);
    EXPECT_TRUE(Loads(m_folder / "victim.tmcase"));
}

TEST_F(CaseFilePaths, CheckRefusesAFolderThatCannotBeWritten)
{
    // Permission bits do not hold back the superuser, so the 0555 below would cause no refusal.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    ::chmod(m_folder.c_str(), 0555);
    const std::string path = (m_folder / "x.tmcase").string();
    try {
        CheckSaveTarget(path);
        ADD_FAILURE() << "checked";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write to file " + path + ": its folder cannot be written: Permission denied");
    }
}

// ----------------------------------------------------------- temporaries ---

TEST_F(CaseFilePaths, SaveRemovesOnlyStaleTemporariesOfItsOwn)
{
    const std::string dead = std::to_string(DeadPid());
    // The parent is a running process other than this one, so a cleanup that spared merely its own
    // process id would wrongly remove entry .c.
    const std::string alive = std::to_string(::getppid());
    WriteWhole(m_folder / "keep.txt", "target of a link");
    // The removable form is a dot, a name, ".tmcase-tmp-", the id of an ended process, a dash and
    // six lower-case letters or digits. Entries .c to .j each depart from it in one respect.
    const struct {
        std::string name;
        char kind; // 'f' regular file, 'l' symbolic link, 'd' folder
        bool removed;
    } entries[] = {
        {".a.tmcase.tmcase-tmp-" + dead + "-abc123", 'f', true},
        {".b.tmcase-tmp-" + dead + "-zzzzzz", 'f', true},
        {".c.tmcase.tmcase-tmp-" + alive + "-abc123", 'f', false},  // its save still runs
        {".d.tmcase.tmcase-tmp-" + dead + "-abc123", 'l', false},   // never through a link
        {".e.tmcase.tmcase-tmp-" + dead + "-abc123", 'd', false},   // nor a folder
        {".f.tmcase.tmcase-tmp-" + dead + "-abc12", 'f', false},    // five letters
        {".g.tmcase.tmcase-tmp-" + dead + "-ABC123", 'f', false},   // not our letters
        {".h.tmcase.tmcase-tmp-x" + dead + "-abc123", 'f', false},  // not a pid
        {"i.tmcase.tmcase-tmp-" + dead + "-abc123", 'f', false},    // not hidden
        {".j.tmcase.tmcase-tmp--abc123", 'f', false},               // no pid
        {".k.tmcase.0123456789.tmp", 'f', false},
    };
    for (const auto& e : entries) {
        const fs::path p = m_folder / e.name;
        if (e.kind == 'f')
            WriteWhole(p, "partial");
        else if (e.kind == 'l')
            fs::create_symlink(m_folder / "keep.txt", p);
        else
            fs::create_directory(p);
    }
    CAParam param = SmallCase();
    CAData data;
    // The saved name matches none of the entries, so the cleanup has to cover stale temporaries of
    // other case files in the folder as well.
    SaveCaseFile((m_folder / "case.tmcase").string(), param, data);
    // symlink_status() looks at the entry itself, so .d counts as present because of the link and
    // not because of the file it points to.
    for (const auto& e : entries)
        EXPECT_EQ(fs::exists(fs::symlink_status(m_folder / e.name)), !e.removed) << e.name;
    EXPECT_EQ(ReadWhole(m_folder / "keep.txt"), "target of a link");
    EXPECT_TRUE(Loads(m_folder / "case.tmcase"));
}

TEST_F(CaseFilePaths, KilledSaveLeavesATemporaryThatTheNextSaveRemoves)
{
    const fs::path path = m_folder / "case.tmcase";
    WriteWhole(path, kOld);
    CAParam param = SmallCase();
    CAData data;
    data.m_param = &param;
    data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    data.m_valid = true;

    // The child dies half-way through the ~930 kB file, as a killed save
    // would: the file-size limit ends it by a signal in the middle of a write.
    const pid_t child = ::fork();
    if (child == 0) {
        // The default action of SIGXFSZ dumps core; a limit of zero keeps a core file from being
        // left behind.
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // If the signal were ignored or handled, the write would fail with an error instead and
        // the child would not be killed.
        std::signal(SIGXFSZ, SIG_DFL);
        // 64 · 1024 = 65536 bytes, well short of the whole file. The limit is set after the fork,
        // so the parent can still write the complete file later.
        rlimit small{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // An exception must not carry the child on into the rest of the test program. It ends in a
        // normal exit instead, which the parent's WIFSIGNALED check reports.
        try {
            SaveCaseFile(path.string(), param, data);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not cut off";
    // The bytes written before the kill went to the temporary, so the old file is still whole.
    EXPECT_EQ(ReadWhole(path), kOld);
    const std::vector<std::string> left = Entries();
    ASSERT_EQ(left.size(), 2u);
    // '.' sorts before 'c', so the temporary comes first. Its name carries the id of the process
    // that wrote it, here the child; the random ending is left out of the comparison.
    EXPECT_EQ(left[0].rfind(".case.tmcase.tmcase-tmp-" + std::to_string(child) + "-", 0), 0u)
        << left[0];

    // waitpid() has already reaped the child, so its id no longer belongs to a process and this
    // save may treat the temporary as stale.
    SaveCaseFile(path.string(), param, data);
    EXPECT_EQ(Entries(), std::vector<std::string>{"case.tmcase"});
    EXPECT_TRUE(Loads(path));
}
} // namespace
