// A sweep among other processes and nodes: the folder's lock, the files it
// reads, the temporaries it removes, and the names it refuses.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/folder_lock.h"
#include "platform/machine_identity.h"
#include "study/slurm_script.h"
#include "sweep_test_support.h"

// Runs the sweep command as a separate process on folders prepared to give it trouble, and judges
// it by its exit code, its error output and the files left behind. The fixture gives a test one
// folder name, which the command or the test itself then creates. Locks and temporaries carry a
// process number with the machine and boot it belongs to, so the tests pair a number known to be
// alive, their own, with one known to be dead. One test spawns its sweep directly, handing on this
// process's environment, because two sweeps have to overlap.
extern char** environ;

namespace sweep_test {
namespace {

// Two cases, so a finished summary has three records with its header, and the tasks are numbered 0
// and 1.
const std::vector<std::string> kTwo = {"--vary", "inclination=0,90"};

class SweepSafetyTest : public ::testing::Test {
protected:
    // The folder inside it is not created here: some tests need it absent, others build it by hand
    // first.
    TempDir m_dir;
    std::string Folder() const { return m_dir.File("sweep"); }
    std::string In(const std::string& name) const { return Folder() + "/" + name; }
};

// Gives a process number that was real a moment ago. The child leaves with _exit, so it runs none
// of the exit handlers it inherited from the test program. The waitpid matters: an ended child
// that nobody has waited for still occupies its number and would look alive to a check by signal.
pid_t DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The tags of this machine and boot, as a temporary's name holds them.
std::string Here()
{
    // The order is host, then boot; in a temporary's name the pair stands between the process
    // number and the last suffix.
    return HostTag(ThisMachine().host) + "-" + BootTag(ThisMachine().boot);
}

TEST_F(SweepSafetyTest, NamesThatCannotBeUsedAreRefusedBeforeAnythingIsMade)
{
    // The expected text is a fragment searched for in the error output, so it need not hold the
    // folder's path, which differs from run to run.
    struct Case {
        const char* what;
        std::vector<std::string> args; // after "sweep"; "@" is the sweep's folder
        const char* err;
    } cases[] = {
        {"a newline in the folder", {"--out", "@\nrm -rf x", "--vary", "inclination=0"},
         "a folder name must not hold control characters"},
        {"a tab in the folder", {"--out", "@\tx", "--vary", "inclination=0", "--emit", "slurm"},
         "a folder name must not hold control characters"},
        {"an escape in the folder", {"--out", "@\x1b[2J", "--vary", "inclination=0"},
         "a folder name must not hold control characters"},
        {"a control character in the collected folder", {"--collect", "@\n"},
         "--collect \"" /* the name follows, escaped */},
        {"a backslash in an emitted folder", {"--out", "@\\x", "--vary", "inclination=0", "--emit", "slurm"},
         "holds a backslash"},
        {"a negative task", {"--out", "@", "--vary", "inclination=0", "--task", "-1"},
         "--task: takes a case number from 0, not \"-1\""},
        {"a task that is not a number", {"--out", "@", "--vary", "inclination=0", "--task", "x"},
         "--task: takes a case number from 0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"sweep"};
        // Collecting takes no case inputs; the other commands get the small case, so that the name
        // or the task number is what is wrong with them.
        if (c.args.front() != "--collect")
            args = With(args, kSmallCase);
        // Replaces a leading "@" and keeps the rest: "@\tx" becomes the folder's path, a tab and
        // an x.
        for (const std::string& a : c.args)
            args.push_back(a[0] == '@' ? Folder() + a.substr(1) : a);
        const CliResult r = RunCliProcess(args);
        EXPECT_EQ(r.exitCode, 2) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
        // A single newline means that the message stays on one line even where the refused name
        // itself holds a newline.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
        // No case may create anything, so the one temporary directory serves the whole loop and
        // has to be empty after each of them.
        EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path())) << c.what;
    }
    // A backslash is fine for a sweep run here.
    const std::string odd = m_dir.File("a\\b");
    // The literal stands for a name with one backslash. Only the emitted script refuses it;
    // without --emit the sweep runs to its end.
    const CliResult r = RunCliProcess(SweepArgs(odd, {"--vary", "inclination=0"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// What stands at the name of one of the sweep's own files decides: a FIFO
// would block, a link to /dev/zero would be read until memory ran out.
TEST_F(SweepSafetyTest, ItsTextFilesAreReadOnlyWhenRegular)
{
    // ASSERT_EQ leaves only this lambda when it fails; the loop that called it goes on.
    const auto fifo = [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    // The refusal is expected to name a character device, so the kind reported is that of the
    // link's target, not of the link.
    const auto zero = [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); };
    // An empty command means a plain sweep into the folder; "--collect" in first place selects
    // collecting, and other words are added to the sweep's own arguments.
    struct Case {
        const char* what;
        const char* file; // in the sweep's folder
        std::function<void(const std::string&)> make;
        std::vector<std::string> command; // "@": the folder
        const char* kind;
    } cases[] = {
        {"a FIFO for the summary", "summary.csv", fifo, {}, "a FIFO"},
        {"/dev/zero for the summary", "summary.csv", zero, {}, "a character device"},
        {"a FIFO for the case list", "sweep.cases", fifo, {"--collect", "@"}, "a FIFO"},
        {"/dev/zero for the case list", "sweep.cases", zero, {"--collect", "@"}, "a character device"},
        {"a FIFO for a row, collected", "rows/000000.csv", fifo, {"--collect", "@"}, "a FIFO"},
        {"a FIFO for a row, of its task", "rows/000000.csv", fifo, {"--task", "0"}, "a FIFO"},
        {"/dev/zero for a row", "rows/000001.csv", zero, {"--task", "1"}, "a character device"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Folder());
        // Emitting the script prepares the folder without computing the cases. It has to come
        // before the planting, as a FIFO or link at rows/000000.csv can be made only once rows/
        // exists.
        ASSERT_EQ(RunCliProcess(SweepArgs(Folder(), With(kTwo, {"--emit", "slurm"}))).exitCode, 0);
        // Neither mkfifo nor create_symlink replaces an existing name, so whatever the emission
        // wrote there goes first; removing a name that is not there is no error.
        std::filesystem::remove(In(c.file));
        c.make(In(c.file));
        std::vector<std::string> args;
        // The emptiness test must come first, since command[0] does not exist for a plain sweep.
        if (c.command.empty() || c.command[0] != "--collect")
            args = SweepArgs(Folder(), With(kTwo, c.command));
        else
            args = {"sweep", "--collect", Folder()};
        // Nothing ever writes to the FIFO, so a command that opened it for plain reading would
        // hang here instead of failing.
        const CliResult r = RunCliProcess(args);
        EXPECT_EQ(r.exitCode, 2) << c.what << "\n" << r.err;
        const std::string line = "Cannot read file " + In(c.file) + ": it is " + c.kind + ", not a regular file\n";
        EXPECT_NE(r.err.find(line), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
        // A command that gives up must not leave the folder locked for the next one.
        EXPECT_FALSE(FileExists(In(kLockFile))) << c.what;
    }
}

// The lock is what the folder holds while a sweep writes summary.csv.
TEST_F(SweepSafetyTest, ALockOfAnotherSweepIsRespectedUnlessItWasLeftBehind)
{
    const MachineIdentity& here = ThisMachine();
    const long alive = ::getpid(); // this test runs as long as the sweep does
    // The holder's host is compared first in effect: on another node the process number says
    // nothing here, so the lock stands and the user is told which file to remove. On this host a
    // different boot makes the lock stale although the number is alive, because numbers start
    // afresh with a boot. With host and boot equal, the process itself decides.
    struct Case {
        const char* what;
        LockHolder holder;
        int exitCode;
        std::string err; // "" for none
    } cases[] = {
        {"a sweep that runs here", {here.host, here.boot, alive}, 2,
         "another sweep is running in \"" + Folder() + "\": process " + std::to_string(alive) + " on " + here.host +
             "\n"},
        {"a sweep on another node", {"node-17", "b", alive}, 2,
         "another sweep is running in \"" + Folder() + "\": process " + std::to_string(alive) +
             " on node-17, another machine; if it runs no more, remove " + In(kLockFile) + "\n"},
        {"a sweep here that was killed", {here.host, here.boot, DeadPid()}, 0, ""},
        {"a sweep before this machine's boot", {here.host, here.boot + "-before", alive}, 0, ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directory(Folder());
        // The lock is written by hand, so no sweep needs to be running for the test to meet one.
        WriteFile(In(kLockFile), LockText(c.holder));
        const CliResult r = RunCliProcess(SweepArgs(Folder(), kTwo));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(r.err, "tallowmere-cli: " + c.err) << c.what;
            // Hidden names are listed too, so that a temporary starting with a dot would also
            // count as something written.
            EXPECT_EQ(FilesIn(Folder(), true), std::vector<std::string>{std::string(kLockFile)}) << c.what << ": nothing written";
            // The refused sweep must leave the holder's text as it was, or the next one would
            // judge a different holder.
            EXPECT_EQ(ReadFile(In(kLockFile)), LockText(c.holder)) << c.what;
            // Collecting writes summary.csv too; a task writes only its row.
            const CliResult collect = RunCliProcess({"sweep", "--collect", Folder()});
            EXPECT_EQ(collect.exitCode, 2) << c.what << "\n" << collect.err;
            // Emitting works under the foreign lock as well, and gives the task below a prepared
            // folder.
            ASSERT_EQ(RunCliProcess(SweepArgs(Folder(), With(kTwo, {"--emit", "slurm"}))).exitCode, 0) << c.what;
            const CliResult task = RunCliProcess(SweepArgs(Folder(), With(kTwo, {"--task", "1"})));
            EXPECT_EQ(task.exitCode, 0) << c.what << "\n" << task.err;
            EXPECT_TRUE(FileExists(In("rows/000001.csv"))) << c.what;
            // Asked again after the emission and the task, neither of which may open the folder to
            // a collection.
            EXPECT_EQ(RunCliProcess({"sweep", "--collect", Folder()}).exitCode, 2) << c.what;
        } else {
            // The header and the two cases: the stale lock did not cost the sweep any of its work.
            EXPECT_EQ(Summary(Folder()).size(), 3u) << c.what;
            EXPECT_FALSE(FileExists(In(kLockFile))) << c.what << ": taken over, then released";
        }
    }
}

// Two sweeps started into one folder: the second is refused while the first
// runs, naming it, and the first carries on untouched.
TEST_F(SweepSafetyTest, TheSecondOfTwoSweepsIntoOneFolderIsRefused)
{
    // Two depths times a range of inclinations make enough cases for the first sweep to be still
    // busy when the second starts.
    std::vector<std::string> args = SweepArgs(Folder(), {"--vary", "burialDepth=30,60", "--vary", "inclination=0:90:5"});
    // The environment variable, when set, takes precedence over the path built into the test.
    const char* exe = std::getenv("TALLOWMERE_CLI") ? std::getenv("TALLOWMERE_CLI") : TALLOWMERE_CLI_PATH;
    std::vector<char*> argv{const_cast<char*>(exe)};
    // The loop must go by reference: argv keeps pointers into these strings, so args has to stay
    // unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t first = 0;
    ASSERT_EQ(posix_spawn(&first, exe, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The lock file shows that the first sweep holds the folder. The deadline keeps a sweep that
    // fails to take the lock from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!FileExists(In(kLockFile)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Asks for a depth the first sweep does not have, so that any trace of it in the folder can be
    // told apart. It has finished before the first is interrupted, and the first is not waited for
    // until after the signal, so its process number cannot pass to another process meanwhile.
    const CliResult second = RunCliProcess(SweepArgs(Folder(), {"--vary", "burialDepth=90", "--vary", "inclination=0"}));
    ::kill(first, SIGINT);
    int status = 0;
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 130 is 128 plus SIGINT's 2, returned by the program itself after catching the signal. Any
    // other code means the two did not overlap, and the checks below would prove nothing.
    ASSERT_EQ(WEXITSTATUS(status), 130) << "the first sweep ended before the second started";
    EXPECT_EQ(second.exitCode, 2) << second.err;
    EXPECT_NE(second.err.find("another sweep is running in \"" + Folder() + "\": process " + std::to_string(first) +
                              " on " + ThisMachine().host),
              std::string::npos)
        << second.err;
    EXPECT_FALSE(FileExists(In(kLockFile))) << "released by the interrupted sweep";
    // The first field is the header's column name or a depth of the first sweep; a 90 would come
    // from the refused one.
    for (const auto& row : Summary(Folder()))
        EXPECT_EQ(row.front() == "burialDepth" || row.front() == "30" || row.front() == "60", true) << row.front();
    EXPECT_FALSE(FileExists(In("burialDepth=90_inclination=0.tmcase")));
}

// Temporaries left in a shared folder: a save removes only those its own
// machine can tell are left behind.
TEST_F(SweepSafetyTest, ASaveRemovesOnlyTheStaleTemporariesOfItsOwnMachine)
{
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(::getpid());
    const std::string elsewhere = HostTag("node-17") + "-" + BootTag("b");
    const std::string earlier = HostTag(ThisMachine().host) + "-" + BootTag(ThisMachine().boot + "-before");
    // With this host's tag and boot the process number decides. Another host's file stays even
    // though the number is dead here, an earlier boot's file goes, and a name without tags is
    // judged by its number alone.
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".x.tmcase.tmcase-tmp-" + dead + "-" + Here() + "-abc123", true},
        {".x.tmcase.tmcase-tmp-" + alive + "-" + Here() + "-abc123", false},
        {".x.tmcase.tmcase-tmp-" + dead + "-" + elsewhere + "-abc123", false}, // another node's save in progress
        {".x.tmcase.tmcase-tmp-" + dead + "-" + earlier + "-abc123", true},
        {".x.tmcase.tmcase-tmp-" + dead + "-abc123", true}, // of an older version
        {".summary.csv.export-tmp-" + dead + "-" + Here() + "-abc123", true},
        {".summary.csv.export-tmp-" + alive + "-" + Here() + "-abc123", false},
        {".summary.csv.export-tmp-" + dead + "-" + elsewhere + "-abc123", false},
        {".summary.csv.export-tmp-" + dead + "-abc123", true},
    };
    std::filesystem::create_directory(Folder());
    for (const auto& c : cases)
        WriteFile(In(c.name), "partial");
    // Writes inclination=0.tmcase and summary.csv, yet the leftovers of x.tmcase must go too: the
    // cleaning covers the folder, not just the names being saved.
    const CliResult r = RunCliProcess(SweepArgs(Folder(), {"--vary", "inclination=0"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(In(c.name)), !c.removed) << c.name;
}

// A case whose file name no file system takes is a row saying why.
TEST_F(SweepSafetyTest, ACaseNameTooLongForAFileIsAnInvalidRow)
{
    // 252 characters. With "inclination=" (12) and ".tmcase" (7) the file name comes to the 271
    // bytes that the message reports. The value is the same number as 90, but the name follows its
    // text.
    const std::string longZero = std::string(250, '0') + "90"; // 90 with leading zeros
    const CliResult r = RunCliProcess(SweepArgs(Folder(), {"--vary", "inclination=90," + longZero}));
    // An invalid case does not fail the sweep; the other case is still computed.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = Summary(Folder());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Field(rows, 1, "status"), "done");
    EXPECT_EQ(Field(rows, 2, "case"), "inclination=" + longZero);
    EXPECT_EQ(Field(rows, 2, "status"), "invalid");
    EXPECT_EQ(Field(rows, 2, "message"), "its file name would be 271 bytes long, more than the 255 a file name may "
                                         "have; vary fewer inputs or use shorter values");
    EXPECT_EQ(FilesIn(Folder()), (std::vector<std::string>{"inclination=90.tmcase", "summary.csv"}));
    // The same command again finds both complete.
    const CliResult again = RunCliProcess(SweepArgs(Folder(), {"--vary", "inclination=90," + longZero}));
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // The invalid row counts as complete, so repeating the command does not try it again.
    EXPECT_NE(again.err.find("2 complete already"), std::string::npos) << again.err;
}

} // namespace
} // namespace sweep_test
