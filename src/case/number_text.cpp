#include "case/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

namespace {

// A precision below zero means "none given" to printf, which then uses 6.
int EffectivePrecision(int decimals) { return decimals < 0 ? 6 : decimals; }

std::string FormatWith(double value, std::chars_format format, int decimals)
{
    const int precision = EffectivePrecision(decimals);
    // Sign, the 309 integral digits of the largest double, point, exponent
    // and the fraction; grown on the (unexpected) chance that it is short.
    std::vector<char> buffer(static_cast<size_t>(precision) + 340);
    for (;;) {
        const auto result =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
        if (result.ec == std::errc())
            return std::string(buffer.data(), result.ptr);
        buffer.resize(buffer.size() * 2);
    }
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

size_t SkipBlanks(std::string_view text, size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

// The longest decimal number (no sign) starting at `begin`: digits, an
// optional fraction, and an exponent only when it has digits. `decimalExp`
// receives the power of ten of the first significant digit's place plus
// one (0.d × 10^decimalExp), used to tell an overflow from an underflow.
struct DecimalScan {
    size_t end = 0;        // one past the number; == begin when there is none
    bool found = false;    // at least one mantissa digit
    int64_t decimalExp = 0;
};

DecimalScan ScanDecimal(std::string_view text, size_t begin)
{
    DecimalScan scan;
    size_t pos = begin;
    int64_t magnitude = 0;      // place of the first significant digit
    bool significant = false;
    int64_t leadingFractionZeros = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        if (text[pos] != '0')
            significant = true;
        if (significant && magnitude < std::numeric_limits<int32_t>::max())
            ++magnitude;
        scan.found = true;
        ++pos;
    }
    if (pos < text.size() && text[pos] == '.') {
        size_t fraction = pos + 1;
        while (fraction < text.size() && IsDigit(text[fraction])) {
            if (text[fraction] != '0')
                significant = true;
            else if (!significant && leadingFractionZeros < std::numeric_limits<int32_t>::max())
                ++leadingFractionZeros;
            ++fraction;
        }
        if (scan.found || fraction > pos + 1) {
            scan.found = true;
            pos = fraction;
        }
    }
    if (!scan.found) {
        scan.end = begin;
        return scan;
    }
    scan.decimalExp = magnitude > 0 ? magnitude : -leadingFractionZeros;
    scan.end = pos;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t expPos = pos + 1;
        bool negative = false;
        if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
            negative = text[expPos] == '-';
            ++expPos;
        }
        if (expPos < text.size() && IsDigit(text[expPos])) {
            int64_t exponent = 0;
            while (expPos < text.size() && IsDigit(text[expPos])) {
                if (exponent < 1000000000)
                    exponent = exponent * 10 + (text[expPos] - '0');
                ++expPos;
            }
            scan.decimalExp += negative ? -exponent : exponent;
            scan.end = expPos;
        }
    }
    return scan;
}

// Converts the unsigned decimal text the scan found. Out of range gives
// HUGE_VAL on overflow and 0 on underflow, as strtod does.
double ConvertScanned(std::string_view text, size_t begin, const DecimalScan& scan,
                      bool& outOfRange)
{
    double value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + scan.end;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    outOfRange = result.ec == std::errc::result_out_of_range;
    if (outOfRange)
        value = scan.decimalExp > 0 ? HUGE_VAL : 0.0;
    return value;
}

} // namespace

std::string FormatFixed(double value, int decimals)
{
    return FormatWith(value, std::chars_format::fixed, decimals);
}

std::string FormatExp(double value, int decimals)
{
    return FormatWith(value, std::chars_format::scientific, decimals);
}

std::string FormatExpPlain(double value, int decimals)
{
    std::string text = FormatExp(value, decimals);
    const size_t e = text.find('e');
    if (e == std::string::npos)
        return text; // inf or nan
    size_t digits = e + 1;
    if (text[digits] == '+')
        text.erase(digits, 1);
    else if (text[digits] == '-')
        ++digits;
    while (digits + 1 < text.size() && text[digits] == '0')
        text.erase(digits, 1);
    return text;
}

std::string FormatShortest(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatShortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {
// An optional sign at `pos` (before `end`); steps over it. True for '-'.
bool ReadSign(std::string_view text, size_t& pos, size_t end)
{
    if (pos >= end || (text[pos] != '+' && text[pos] != '-'))
        return false;
    return text[pos++] == '-';
}
} // namespace

double ParseLeadingNumber(std::string_view text)
{
    size_t pos = SkipBlanks(text, 0);
    const bool negative = ReadSign(text, pos, text.size());
    const DecimalScan scan = ScanDecimal(text, pos);
    if (!scan.found)
        return 0.0;
    bool outOfRange = false;
    const double value = ConvertScanned(text, pos, scan, outOfRange);
    return negative ? -value : value;
}

std::optional<int32_t> ParseInt32(std::string_view text)
{
    size_t pos = SkipBlanks(text, 0);
    size_t end = text.size();
    while (end > pos && IsBlank(text[end - 1]))
        --end;
    const bool negative = ReadSign(text, pos, end);
    if (pos == end)
        return std::nullopt;
    for (size_t n = pos; n < end; ++n)
        if (!IsDigit(text[n]))
            return std::nullopt;
    // Read the magnitude wide enough for -2147483648, then narrow.
    uint64_t magnitude = 0;
    const auto result = std::from_chars(text.data() + pos, text.data() + end, magnitude);
    if (result.ec != std::errc() || result.ptr != text.data() + end)
        return std::nullopt;
    constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
    if (magnitude > kMaxPositive + (negative ? 1 : 0))
        return std::nullopt;
    const int64_t signedValue =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return static_cast<int32_t>(signedValue);
}

std::optional<double> ParseDouble(std::string_view text)
{
    size_t pos = SkipBlanks(text, 0);
    const bool negative = ReadSign(text, pos, text.size());
    const DecimalScan scan = ScanDecimal(text, pos);
    if (!scan.found || SkipBlanks(text, scan.end) != text.size())
        return std::nullopt;
    bool outOfRange = false;
    const double value = ConvertScanned(text, pos, scan, outOfRange);
    if (outOfRange)
        return std::nullopt;
    return negative ? -value : value;
}
