#include "study/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "export/field_export.h"
#include "export/staged_file.h"
#include "study/study_error.h"

void WriteTextFile(const std::string& path, const std::string& text)
{
    try {
        StagedFile staged(path);
        std::ofstream out(staged.TempPath(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out)
            throw StudyError("Cannot write to file " + path + ": " + std::strerror(errno ? errno : EIO));
        staged.Commit();
    } catch (const FieldExportError& e) {
        throw StudyError(e.what());
    }
}

std::optional<std::string> ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT)
            return std::nullopt;
        throw StudyError("Cannot read file " + path + ": " + std::strerror(errno));
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
