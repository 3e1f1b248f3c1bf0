#pragma once
// Every line the command line prints goes through here: control characters
// (C0, DEL, C1) and bytes that are not UTF-8 are shown escaped, so a text
// from a case file cannot move the cursor, retitle the terminal or fake lines.
#include <cstdio>
#include <string>

// `text` with control characters as \n, \t, \e or \u00XX and stray bytes as \xXX.
std::string Printable(const std::string& text);

// True when `text` holds a control character (C0, DEL or C1).
bool HasControlCharacter(const std::string& text);

// Writes Printable(line) and a newline.
void PrintLine(std::FILE* out, const std::string& line);
