#pragma once
// Locale-independent number texts (full stop as the decimal separator,
// whatever the user's locale).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// printf "%1.<decimals>f"
std::string FormatFixed(double value, int decimals);
// printf "%1.<decimals>e" (at least two exponent digits)
std::string FormatExp(double value, int decimals);
// The same with the exponent as the rules write their bounds: no plus sign
// and no leading zeros ("1.0e-3", "1.0e30").
std::string FormatExpPlain(double value, int decimals);
// The shortest text that reads back to the same float / double.
std::string FormatShortest(float value);
std::string FormatShortest(double value);

// Like atof: leading blanks skipped, the longest leading part that forms a
// decimal number (sign, digits, fraction, exponent); 0 when there is none.
double ParseLeadingNumber(std::string_view text);

// Strict parsers for command-line values: the whole text must be the number
// (surrounding blanks allowed). nullopt otherwise or when out of range.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
