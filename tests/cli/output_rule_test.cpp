// Where `run` writes, as a table: what sits at the output path before the
// run, what the command line says, and what is there afterwards. Every
// refusal comes before the first step and leaves the path as it was.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_runner.h"

namespace {
// Nine bytes that are no case file, so a file that was written over is told from an untouched one
// by content and by size.
const char kOld[] = "old bytes";

enum class After {
    Written,   // a case file with its grid
    Untouched, // exactly what was there
};

// One row of the table: the state before the run, the arguments, and what must hold afterwards. An
// empty path means there is no file to read back, and the row then rests on the exit code and the
// message.
struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> args; // run's own arguments; the small case is added
    int code;
    const char* message; // on stderr (exit != 0) or the last line of stdout
    const char* path;    // what to look at afterwards, inside the folder
    After after;
};

// Puts a file with known bytes at the name, standing for a user's earlier file that the rule must
// protect or replace.
void Old(const TempDir& d, const char* name)
{
    WriteFile(d.File(name), kOld);
}

// Uses lstat so that the entry itself is judged: a link that leads to a pipe is not a pipe here,
// and a missing path gives false.
bool IsFifo(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
} // namespace

TEST(CliOutputRule, ReplacesOnlyWhatTheUserNamed)
{
    // The rows differ mainly in who chose the name. A name given with --out may replace a plain
    // file, while one that came from the case needs --force, and even then is not followed through
    // a link.
    const Case cases[] = {
        {"stored name, nothing there", [](const TempDir&) {}, {"--set", "fileName=r.tmcase"}, 0,
         "steps written to r.tmcase", "r.tmcase", After::Written},
        {"stored name over an existing file", [](const TempDir& d) { Old(d, "r.tmcase"); },
         {"--set", "fileName=r.tmcase"}, 3, "\"r.tmcase\" exists and was not named on the command line",
         "r.tmcase", After::Untouched},
        {"stored name, --force", [](const TempDir& d) { Old(d, "r.tmcase"); },
         {"--set", "fileName=r.tmcase", "--force"}, 0, "steps written to r.tmcase", "r.tmcase", After::Written},
        {"stored name with a folder: only its last part", [](const TempDir&) {},
         {"--set", "fileName=../../up.tmcase"}, 0, "steps written to up.tmcase", "up.tmcase", After::Written},
        {"--out over an existing file", [](const TempDir& d) { Old(d, "o.tmcase"); }, {"--out", "o.tmcase"}, 0,
         "steps written to o.tmcase", "o.tmcase", After::Written},
        {"--out over a read-only file",
         [](const TempDir& d) {
             // The file is written first and made read-only afterwards, because the mode would
             // otherwise stop the test's own write.
             Old(d, "ro.tmcase");
             chmod(d.File("ro.tmcase").c_str(), 0444);
         },
         {"--out", "ro.tmcase"}, 3, "\"ro.tmcase\" is read-only; add --force", "ro.tmcase", After::Untouched},
        {"--out over a read-only file, --force",
         [](const TempDir& d) {
             Old(d, "ro.tmcase");
             chmod(d.File("ro.tmcase").c_str(), 0444);
         },
         {"--out", "ro.tmcase", "--force"}, 0, "steps written to ro.tmcase", "ro.tmcase", After::Written},
        {"--out through a link to a file", [](const TempDir& d) {
             // The link holds a relative name, which resolves in the link's own folder. The row
             // looks at target.tmcase afterwards, so it passes only if the grid went through the
             // link into the file behind it.
             Old(d, "target.tmcase");
             symlink("target.tmcase", d.File("link.tmcase").c_str());
         },
         {"--out", "link.tmcase"}, 0, "steps written to link.tmcase", "target.tmcase", After::Written},
        {"stored name is a link", [](const TempDir& d) {
             // The same link as above, but reached through the stored name: --force is given and
             // the run must still refuse, with the old bytes of victim as the proof.
             Old(d, "victim");
             symlink("victim", d.File("r.tmcase").c_str());
         },
         {"--set", "fileName=r.tmcase", "--force"}, 3, "is a symbolic link, and a name stored in a case file is never followed",
         "victim", After::Untouched},
        {"--out names a folder", [](const TempDir& d) { mkdir(d.File("sub").c_str(), 0755); },
         {"--out", "sub"}, 3, "\"sub\" is a folder; the output must be a regular file or not exist", "", After::Untouched},
        {"--out in a missing folder", [](const TempDir&) {}, {"--out", "no/such/x.tmcase"}, 3,
         "cannot write \"no/such/x.tmcase\": No such file or directory", "", After::Untouched},
        {"--out under a file", [](const TempDir& d) { Old(d, "plain"); }, {"--out", "plain/x.tmcase"}, 3,
         "cannot write \"plain/x.tmcase\": Not a directory", "plain", After::Untouched},
        {"--out with a newline", [](const TempDir&) {}, {"--out", "a\nb.tmcase"}, 2,
         "--out \"a\\nb.tmcase\": a file name must not hold control characters", "", After::Untouched},
        {"stored name with an escape", [](const TempDir&) {}, {"--set", "fileName=\x1b]0;x\x07.tmcase"}, 2,
         "\"\\e]0;x\\u0007.tmcase\", holds control characters; give one with --out", "", After::Untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so the files and links of one row cannot decide the outcome
        // of the next.
        TempDir dir;
        c.prepare(dir);
        // Read after prepare and before the run. It is compared only in the Untouched rows, so its
        // value does not matter where the file does not exist yet.
        const std::string before = *c.path ? ReadFile(dir.File(c.path)) : "";
        // The program runs inside the folder, which is what makes the relative names in the table
        // land there.
        CliResult r = RunCliProcess(With(With({"run"}, c.args), kSmallCase), dir.Path());
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        if (c.code == 0) {
            ASSERT_FALSE(r.out.empty());
            // The search starts at the second to last character to step over the final newline.
            // For "a\nb\n" it finds index 1 and the last line is "b\n"; with no earlier newline,
            // npos + 1 wraps to 0 and the whole output is taken.
            const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
            EXPECT_NE(last.find(c.message), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            // Refused before the set-up: no summary, no step, one line.
            EXPECT_EQ(r.err.find("step"), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        if (*c.path) {
            const std::string now = ReadFile(dir.File(c.path));
            // A written file must exceed 1000 bytes, which neither the nine old bytes nor an empty
            // file could do.
            if (c.after == After::Untouched)
                EXPECT_EQ(now, before);
            else
                EXPECT_GT(now.size(), 1000u); // the grid is in it
        }
    }
}

TEST(CliOutputRule, SpecialFilesAreNeverReplaced)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    // The second way to the pipe is a link, to show that a link named with --out is judged by what
    // it leads to.
    ASSERT_EQ(symlink("pipe", dir.File("to-pipe").c_str()), 0);
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--out", "pipe"}, "\"pipe\" is a named pipe; the output must be a regular file or not exist"},
        {{"--out", "to-pipe", "--force"}, "\"to-pipe\" is a named pipe"},
        {{"--out", "/dev/null", "--force"}, "\"/dev/null\" is a device"},
    };
    // Two of the rows add --force, which lifts the refusal for existing and read-only files but
    // not for these.
    for (const auto& c : cases) {
        CliResult r = RunCliProcess(With(With({"run"}, c.args), kSmallCase), dir.Path());
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The message alone would not show that the pipe survived; a regular file put in its place
    // would fail here.
    EXPECT_TRUE(IsFifo(dir.File("pipe")));
    struct stat st {};
    // The same check for the device, which lies outside the test's folder and is shared by the
    // whole machine.
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
