#pragma once
// Texts from a case file (layer names, file names) put into the XML the
// exports write, so that any XML 1.0 parser reads them back.
#include <string>

// `text` for an attribute value or element content: & < > " ' as entities,
// tab, line feed and carriage return as character references (a parser
// would turn them into spaces in an attribute), and every character that
// XML 1.0 does not allow (the other C0 controls, NUL, U+FFFE, U+FFFF) and
// every byte that is not part of valid UTF-8 (lone surrogates included)
// replaced by U+FFFD.
std::string XmlText(const std::string& text);
