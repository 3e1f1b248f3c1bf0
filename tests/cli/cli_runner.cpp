/*
 * Starts the built program as a child process and returns its exit code, stdout and stderr, with a
 * few file helpers for the tests around it. Both entry points only build an argument list for
 * RunCaptured, which forks, sends the child's output to two temporary files, may send a signal,
 * waits, then reads and deletes the files. Their names depend on the process id alone, so runs
 * within one test process must not overlap.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
std::string ReadAll(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

const char* CliPath()
{
    // TALLOWMERE_CLI overrides the binary built beside the tests.
    const char* exe = std::getenv("TALLOWMERE_CLI");
    return exe ? exe : TALLOWMERE_CLI_PATH;
}

// Runs `args` (the program first) with stdout and stderr captured;
// `interruptAfterMs` >= 0 sends `signal` after that time.
CliResult RunCaptured(const std::vector<std::string>& args, const std::string& cwd, int interruptAfterMs,
                      int signal)
{
    const char* exe = args.front().c_str();
    std::string outPath = std::filesystem::temp_directory_path() / ("tm_cli_out_" + std::to_string(getpid()));
    std::string errPath = outPath + "_err";
    pid_t pid = fork();
    if (pid == 0) {
        // Files, not pipes: the child can write any amount without blocking while the parent sits
        // in waitpid.
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(99);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe, argv.data());
        // _exit, not exit, so that the child does not run the test process's exit handlers or
        // flush its copied buffers. 98 means the program could not be started, 99 above that `cwd`
        // could not be entered.
        _exit(98);
    }
    if (interruptAfterMs >= 0) {
        usleep(static_cast<useconds_t>(interruptAfterMs) * 1000);
        // Sent before waitpid, so the pid still belongs to this child even if it has already
        // ended.
        kill(pid, signal);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    CliResult r;
    // A death by signal is reported as a shell does: SIGTERM (15) gives 143.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    int o = open(outPath.c_str(), O_RDONLY);
    int e = open(errPath.c_str(), O_RDONLY);
    r.out = ReadAll(o);
    r.err = ReadAll(e);
    close(o);
    close(e);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return r;
}
} // namespace


CliResult RunCliProcess(const std::vector<std::string>& args, const std::string& cwd, int interruptAfterMs,
                        int signal)
{
    std::vector<std::string> argv{CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCaptured(argv, cwd, interruptAfterMs, signal);
}

CliResult RunCliUnderShell(const std::string& setup, const std::vector<std::string>& args, const std::string& cwd)
{
    // The shell takes the argument after the script as $0 and the rest as $@, quoted so that
    // spaces survive. exec puts the program in the shell's place, so exit code and signals are its
    // own.
    std::vector<std::string> argv{"/bin/sh", "-c", setup + "\nexec \"$0\" \"$@\"", CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCaptured(argv, cwd, -1, SIGINT);
}


TempDir::TempDir()
{
    // mkdtemp replaces the X's in place and therefore needs a writable buffer.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm_cli_XXXXXX").string();
    m_path = mkdtemp(tmpl.data());
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string ReadFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "";
    std::string s = ReadAll(fd);
    close(fd);
    return s;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}
