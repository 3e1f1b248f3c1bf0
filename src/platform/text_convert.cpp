/*
 * Converts between UTF-16, UTF-8 and Windows-1252, and decodes single UTF-8 sequences. Utf16ToUtf8
 * and Utf8ToUtf16 are a pair: both accept a lone surrogate as three bytes, so UTF-16 text comes
 * back unit for unit. Utf8ToUtf16 replaces bad bytes and goes on, while DecodeUtf8 refuses them,
 * surrogates included, and leaves the next step to its caller.
 */
#include "platform/text_convert.h"

#include <cstdint>

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t n = 0; n < text.size(); ++n) {
        uint32_t c = text[n];
        if (c >= 0xD800 && c <= 0xDBFF && n + 1 < text.size() && text[n + 1] >= 0xDC00 &&
            text[n + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step of n passes
            // the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[n + 1] - 0xDC00u);
            ++n;
        }
        // A lone surrogate takes the three-byte form like any other unit.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const size_t size = text.size();
    auto byte = [&](size_t n) { return static_cast<uint8_t>(text[n]); };
    // The bounds test comes first, so a sequence cut short by the end of the text fails here
    // without reading past it.
    auto continuation = [&](size_t n) { return n < size && (byte(n) & 0xC0) == 0x80; };
    size_t n = 0;
    while (n < size) {
        const uint8_t lead = byte(n);
        // These values stand unless a branch below accepts a whole sequence, so a bad byte moves n
        // on by just one.
        uint32_t c = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF && continuation(n + 1)) {
            // Leads C0 and C1 could only begin overlong forms, so the range starts at C2. C3 A9
            // gives (3 << 6) | 0x29 = 0xE9.
            c = ((lead & 0x1Fu) << 6) | (byte(n + 1) & 0x3Fu);
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && continuation(n + 1) && continuation(n + 2)) {
            const uint32_t v =
                ((lead & 0x0Fu) << 12) | ((byte(n + 1) & 0x3Fu) << 6) | (byte(n + 2) & 0x3Fu);
            // A smaller value is overlong: E0 80 80 is refused, and its three bytes become three
            // U+FFFD.
            if (v >= 0x800) { // surrogates included: the generalised form
                c = v;
                length = 3;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4 && continuation(n + 1) && continuation(n + 2) &&
                   continuation(n + 3)) {
            const uint32_t v = ((lead & 0x07u) << 18) | ((byte(n + 1) & 0x3Fu) << 12) |
                               ((byte(n + 2) & 0x3Fu) << 6) | (byte(n + 3) & 0x3Fu);
            // The lead F4 can still reach past the last code point: F4 90 80 80 would be 0x110000.
            if (v >= 0x10000 && v <= 0x10FFFF) {
                c = v;
                length = 4;
            }
        }
        // Anything else is not UTF-8: each such byte becomes U+FFFD.
        if (c >= 0x10000) {
            // Twenty bits remain, ten for each half: 0x1F600 leaves 0xF600, which gives D83D and
            // DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        n += length;
    }
    return out;
}

std::u16string Cp1252ToUtf16(const std::string& bytes)
{
    // 0x80..0x9F; the five undefined bytes keep their own code point.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::u16string out(bytes.size(), u'\0');
    for (size_t n = 0; n < bytes.size(); ++n) {
        // char may be signed, so the byte is made unsigned before it is compared and used as an
        // index.
        const uint8_t b = static_cast<uint8_t>(bytes[n]);
        out[n] = (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

// i must be below the size. On a return of 0, cp may hold a half-built value and must not be used.
size_t DecodeUtf8(const std::string& s, size_t i, char32_t& cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t len;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // min is the smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}
