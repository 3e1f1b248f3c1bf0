/*
 * Walks the text one UTF-8 sequence at a time: DecodeUtf8 gives the code point, which picks the
 * output, and the length, which moves the index on.
 */
#include "export/xml_text.h"

#include "platform/text_convert.h"

namespace {
constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// XML 1.0's Char production (surrogates never get here).
bool AllowedInXml(char32_t cp)
{
    if (cp < 0x20)
        return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    return cp != 0xFFFE && cp != 0xFFFF;
}
} // namespace

std::string XmlText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {
            // Skipping a single byte keeps the loop moving and resumes at the next one, so "a",
            // FF, "b" keeps both letters around one U+FFFD.
            out += kReplacement;
            ++i;
            continue;
        }
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            // Tab, line feed and carriage return were handled above; allowed characters keep their
            // original bytes.
            if (AllowedInXml(cp))
                out.append(text, i, len);
            else
                out += kReplacement;
        }
        i += len;
    }
    return out;
}
