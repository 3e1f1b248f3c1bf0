#pragma once
// Conversions between the text encodings the case file holds.
#include <string>

// UTF-16 <-> UTF-8 conversions used by the archive; lossless in both
// directions, lone surrogates included.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);
// Windows-1252 single bytes to UTF-16 (undefined bytes map to the same code point).
std::u16string Cp1252ToUtf16(const std::string& bytes);
// The length of the UTF-8 sequence at text[i] and its code point in `cp`;
// 0 when it is not valid UTF-8 (overlong, a surrogate, past U+10FFFF or cut
// short).
size_t DecodeUtf8(const std::string& text, size_t i, char32_t& cp);
