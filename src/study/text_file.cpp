/*
 * Replaces and reads whole text files, turning the failures of the file and staging layers into
 * StudyError. A write goes to a temporary path and is committed only once the stream has closed
 * without error. A read collects pieces in a string until the file ends or passes the limit.
 */
#include "study/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "export/field_export.h"
#include "export/staged_file.h"
#include "platform/file.h"
#include "study/study_error.h"

namespace {
// "256 MiB", or the bytes of a smaller limit.
std::string SizeText(size_t bytes)
{
    // Only whole multiples are shown in MiB, so the limit is never rounded: 1572864 stays "1572864
    // bytes".
    if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// The system's reason at the end of a FileError's text ("...: reason").
std::string ReasonOf(const FileError& e)
{
    const std::string text = e.what();
    // The last ": " is searched for, so one inside the path does not end up in the reason.
    const size_t colon = text.rfind(": ");
    return colon == std::string::npos ? text : text.substr(colon + 2);
}
} // namespace

void WriteTextFile(const std::string& path, const std::string& text)
{
    try {
        StagedFile staged(path);
        std::ofstream out(staged.TempPath(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so a write that fails only then still shows in the stream's
        // state tested next, before the commit.
        out.close();
        if (!out)
            throw StudyError("Cannot write to file " + path + ": " + std::strerror(errno ? errno : EIO));
        staged.Commit();
    } catch (const FieldExportError& e) {
        throw StudyError(e.what());
    }
}

std::optional<std::string> ReadTextFile(const std::string& path, size_t limit)
{
    File file;
    if (!file.Open(path, File::Mode::Read)) {
        // Saved at once, since the calls below may change errno.
        const int error = errno;
        if (error == ENOENT)
            return std::nullopt;
        if (!file.RefusedKind().empty())
            throw StudyError("Cannot read file " + path + ": it is " + file.RefusedKind() + ", not a regular file");
        throw StudyError("Cannot read file " + path + ": " + std::strerror(error));
    }
    // Read in pieces up to one byte past the limit: a file that grows while
    // it is read is refused all the same.
    constexpr size_t kPiece = 1 << 16;
    std::string text;
    try {
        for (;;) {
            const size_t at = text.size();
            // With a limit of 10 the first piece asks for 11 bytes: getting 11 proves the file too
            // large, getting 10 or fewer ends the loop.
            const size_t want = std::min(kPiece, limit + 1 - at);
            text.resize(at + want);
            const size_t got = file.Read(text.data() + at, want);
            text.resize(at + got);
            if (text.size() > limit)
                throw StudyError("Cannot read file " + path + ": it is larger than " + SizeText(limit) +
                                 ", more than any file of a sweep holds");
            // A short piece means the end of the file; one of exactly 65536 bytes takes a second
            // read that returns nothing.
            if (got < want)
                break;
        }
        file.Close();
    } catch (const FileError& e) {
        throw StudyError("Cannot read file " + path + ": " + ReasonOf(e));
    }
    return text;
}
