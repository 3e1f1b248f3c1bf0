// The sweep's own text files are read only when they are regular files of a
// bounded size: nothing at the name is no file, anything else a refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "cli/cli_runner.h"
#include "study/study_error.h"
#include "study/text_file.h"

namespace {

// What ReadTextFile gave: the text, "<none>", or the refusal's text.
std::string Reading(const std::string& path, size_t limit = kMaxTextFileBytes)
{
    // Only the reader's own refusal becomes text; another exception passes through and fails the
    // test.
    try {
        const auto text = ReadTextFile(path, limit);
        // An empty file gives a text of no characters, which stays distinct from no text at all.
        return text ? *text : "<none>";
    } catch (const StudyError& e) {
        return std::string("refused: ") + e.what();
    }
}

// Each row plants something at a fresh path and compares what reading it gives. The bound is
// inclusive: the text is 8 bytes, so a limit of 8 reads it and a limit of 7 refuses it. Links are
// judged by where they lead, and a dangling one counts as nothing there.
TEST(ReadTextFile, RegularFilesOnlyAndNoLargerThanTheBound)
{
    TempDir dir;
    const std::string text = "a,b\n1,2\n";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        size_t limit;
        std::string reading; // the text, "<none>", or the start of the refusal after the path
    } cases[] = {
        {"a regular file", [&](const std::string& p) { WriteFile(p, text); }, kMaxTextFileBytes, text},
        {"an empty file", [](const std::string& p) { WriteFile(p, ""); }, kMaxTextFileBytes, ""},
        {"nothing there", [](const std::string&) {}, kMaxTextFileBytes, "<none>"},
        {"a link that leads nowhere",
         [&](const std::string& p) { std::filesystem::create_symlink(dir.File("gone"), p); }, kMaxTextFileBytes,
         "<none>"},
        {"a link to a regular file",
         [&](const std::string& p) {
             WriteFile(dir.File("target.csv"), text);
             std::filesystem::create_symlink(dir.File("target.csv"), p);
         },
         kMaxTextFileBytes, text},
        {"exactly the bound", [&](const std::string& p) { WriteFile(p, text); }, text.size(), text},
        {"one byte over the bound", [&](const std::string& p) { WriteFile(p, text); }, text.size() - 1,
         ": it is larger than 7 bytes"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, kMaxTextFileBytes,
         ": it is a FIFO, not a regular file"},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         kMaxTextFileBytes, ": it is a character device, not a regular file"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, kMaxTextFileBytes,
         ": it is a folder, not a regular file"},
        {"a socket",
         [](const std::string& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             // Zeroed first, so that the path copied in below is followed by a null character.
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             // sun_path is a short fixed array; a long temporary directory would overrun it.
             // Strictly less leaves room for the terminating null.
             ASSERT_LT(p.size(), sizeof a.sun_path);
             std::copy(p.begin(), p.end(), a.sun_path);
             // Binding creates the socket's name in the file system, and closing the descriptor
             // does not remove it, so it is still there to be read.
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             ::close(fd);
         },
         kMaxTextFileBytes, ": it is a socket, not a regular file"},
    };
    // A new name per case (f0.csv, f1.csv and so on) keeps one case's folder or FIFO out of the
    // next one's way.
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.File("f" + std::to_string(n++) + ".csv");
        c.make(path);
        const std::string got = Reading(path, c.limit);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the expectation begins with ": " and is therefore a refusal.
        if (c.reading.rfind(": ", 0) == 0) {
            EXPECT_EQ(got.rfind("refused: Cannot read file " + path + c.reading, 0), 0u) << c.what << ": " << got;
            EXPECT_EQ(got.find('\n'), std::string::npos) << c.what << ": a refusal is one line";
        } else {
            EXPECT_EQ(got, c.reading) << c.what;
        }
    }
}

// The bound has to exceed 200,000,000 bytes, which is 2000 bytes for each of 100000 rows.
TEST(ReadTextFile, TheBoundIsPastAnyRealSummary)
{
    // 100000 cases (the most a sweep plans) of rows far longer than real ones.
    EXPECT_GT(kMaxTextFileBytes, size_t{100000} * 2000);
    // With a limit of 1 MiB the endless device would also be too large; the refusal must still
    // name its kind, not its size.
    EXPECT_EQ(Reading("/dev/zero", 1 << 20).rfind("refused: Cannot read file /dev/zero: it is a character device", 0),
              0u);
}

} // namespace
