#pragma once
// Conversions between the text encodings the case file holds.
#include <string>

// UTF-16 <-> UTF-8 conversions used by the archive; lossless in both
// directions, lone surrogates included.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);
// Windows-1252 single bytes to UTF-16 (undefined bytes map to the same code point).
std::u16string Cp1252ToUtf16(const std::string& bytes);
