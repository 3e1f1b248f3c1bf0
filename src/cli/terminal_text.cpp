/*
 * Makes text fit to show on a terminal by walking it one UTF-8 character at a time. Printable
 * escapes what must not reach the terminal, PrintLine writes the result, and HasControlCharacter
 * only tests, for callers that refuse such a text.
 */
#include "cli/terminal_text.h"

#include "platform/text_convert.h"

namespace {
bool IsControl(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}
} // namespace

std::string Printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    char buf[16];
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(text, i, cp);
        // A length of 0 marks a byte that does not decode. Only this byte is escaped and skipped,
        // so valid text right after it is still read properly.
        if (len == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += buf;
            ++i;
            continue;
        }
        if (!IsControl(cp)) {
            out.append(text, i, len);
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == 0x1B) {
            out += "\\e";
        } else {
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
            out += buf;
        }
        i += len;
    }
    return out;
}

bool HasControlCharacter(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(text, i, cp);
        // Bytes that do not decode are passed over here; they are not control characters, and
        // Printable shows them escaped.
        if (len != 0 && IsControl(cp))
            return true;
        i += len == 0 ? 1 : len;
    }
    return false;
}

void PrintLine(std::FILE* out, const std::string& line)
{
    // The newline is added after escaping, so it is the only real one in the output and a line
    // stays one line.
    const std::string text = Printable(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), out);
}
