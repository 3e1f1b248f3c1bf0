// Number texts: printf-equal fixed and exponent forms, shortest round-trip
// texts, the atof-like reading of the layer entries and the strict parsers.
// Tests run in the "C" locale, so snprintf and strtod serve as the oracle.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "case/number_text.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Printf(char conversion, int decimals, double value)
{
    // Builds a format such as "%1.*f": the star takes the number of decimals from the arguments,
    // and the width of 1 never pads, as every text has at least one character.
    const char format[] = {'%', '1', '.', '*', conversion, '\0'};
    // The first call writes nothing and only returns the length, so that even 1e300 with 20
    // decimals gets a string of the right size.
    const int length = std::snprintf(nullptr, 0, format, decimals, value);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, decimals, value);
    // Drops the terminator, for which the second call needed room; otherwise the comparison with a
    // std::string would fail on the extra zero.
    text.resize(static_cast<size_t>(length));
    return text;
}

// Values chosen for printf's corners: exact and inexact halves, carries into
// a new digit, negative zero and negatives that round to zero, subnormals,
// the extremes, infinities and NaNs, and the layer defaults widened.
const std::vector<double>& CornerValues()
{
    static const std::vector<double> values = {
        0.0, -0.0, 0.0005, 0.0015, 0.0025, 0.0035, 1.0005, 2.5, 3.5, -2.5, 0.5, 1.5,
        0.125, 0.375, -0.0004, -0.0005, 9.9995, 9.9999999, 99.5, 999.9996, 0.05, 0.95,
        1e-10, 9.9995e-5, 1.00049999, 123456789.123456789, 4503599627370497.5, 1e15, 1e16,
        1e22, 1e23, 1e300, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 1e-310,
        kInf, -kInf, kNaN, -kNaN, static_cast<double>(1.0f), static_cast<double>(8.0f),
        static_cast<double>(1.5f), static_cast<double>(1.0e-4f), static_cast<double>(5.0e-8f),
        static_cast<double>(1.0e-6f), static_cast<double>(1.0e-10f), static_cast<double>(0.1f),
        0.1, 1.0 / 3.0, -2.0 / 3.0,
    };
    return values;
}

TEST(NumberText, FixedAndExponentFormsEqualPrintfAtCorners)
{
    for (double value : CornerValues()) {
        for (int decimals = 0; decimals <= 20; ++decimals) {
            // The trace shows the value in hexadecimal: 13 digits hold all 52 fraction bits of a
            // double, so a failing value can be rebuilt exactly.
            SCOPED_TRACE(Printf('a', 13, value) + " decimals " + std::to_string(decimals));
            EXPECT_EQ(FormatFixed(value, decimals), Printf('f', decimals, value));
            EXPECT_EQ(FormatExp(value, decimals), Printf('e', decimals, value));
        }
    }
}

TEST(NumberText, FixedAndExponentFormsEqualPrintfForRandomValues)
{
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 random(20240457);
    std::uniform_int_distribution<int> decimalsOf(0, 9);
    // Even rounds take any 64 bits, huge values and NaNs included. Odd rounds take multiples of
    // 1/8192 from -12 to about 12.4; these are exact in binary, so true halves such as 0.5 with no
    // decimals or 0.125 with two do occur, and rounding to even is put to the test.
    for (int n = 0; n < 20000; ++n) {
        // Every bit pattern, and short decimals whose ties depend on rounding.
        const double value = n % 2 == 0 ? std::bit_cast<double>(random())
                                        : static_cast<double>(random() % 200001) / 8192.0 - 12.0;
        const int decimals = decimalsOf(random);
        SCOPED_TRACE(Printf('a', 13, value) + " decimals " + std::to_string(decimals));
        // ASSERT ends the test at the first mismatch instead of reporting thousands of them.
        ASSERT_EQ(FormatFixed(value, decimals), Printf('f', decimals, value));
        ASSERT_EQ(FormatExp(value, decimals), Printf('e', decimals, value));
    }
}

// Texts written out by hand, so these cases do not lean on the C library. A value is rounded from
// its exact binary content: 1e100 therefore shows all the digits of the double nearest to it, not
// a one followed by zeros. Minus signs of zeros, of values rounded to zero and of NaNs are kept.
TEST(NumberText, KnownTexts)
{
    struct Row {
        double value;
        int decimals;
        const char* fixed;
        const char* exp;
    };
    const Row rows[] = {
        {0.0005, 3, "0.001", "5.000e-04"},   // the double lies just above the half
        {1.0005, 3, "1.000", "1.000e+00"},   // ... and this one just below
        {2.5, 0, "2", "2e+00"},              // exact halves go to even
        {0.125, 2, "0.12", "1.25e-01"},
        {-0.0004, 3, "-0.000", "-4.000e-04"},
        {-0.0, 1, "-0.0", "-0.0e+00"},
        {0.0, 1, "0.0", "0.0e+00"},
        {1.0e-10, 1, "0.0", "1.0e-10"},
        {1e100, 1, "10000000000000000159028911097599180468360808563945281389781327557747838772170381060813469985856815104.0", "1.0e+100"},
        {kInf, 3, "inf", "inf"},
        {-kInf, 3, "-inf", "-inf"},
        {kNaN, 3, "nan", "nan"},
        {-kNaN, 3, "-nan", "-nan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixed);
        EXPECT_EQ(FormatFixed(row.value, row.decimals), row.fixed);
        EXPECT_EQ(FormatExp(row.value, row.decimals), row.exp);
    }
}

// Same digits as the printf form, but the exponent has neither a plus sign nor leading zeros:
// 1.0e-03 becomes 1.0e-3 and 1.0e+30 becomes 1.0e30. Bounds held as floats differ slightly from
// the decimal they were written as, which one decimal rounds away.
TEST(NumberText, PlainExponentAsTheRulesWriteTheirBounds)
{
    struct Row {
        double value;
        int decimals;
        const char* text;
    };
    const Row rows[] = {
        {1.0e-3, 1, "1.0e-3"},
        {static_cast<double>(1.0e-3f), 1, "1.0e-3"}, // the float bound, just above the double
        {static_cast<double>(1.0e-10f), 1, "1.0e-10"},
        {static_cast<double>(1.0e30f), 1, "1.0e30"},
        {2.5e100, 2, "2.50e100"},
        {1.0, 1, "1.0e0"},
        {0.0, 1, "0.0e0"},
        {-4.0e-4, 3, "-4.000e-4"},
        {kInf, 1, "inf"},
        {kNaN, 1, "nan"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatExpPlain(row.value, row.decimals), row.text) << row.text;
}

template <typename T>
T ReadBack(const std::string& text)
{
    // from_chars leaves the value alone when it fails, so it needs a defined start.
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ec, std::errc()) << text;
    // The whole text must be used up; a valid number followed by other characters would otherwise
    // pass.
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

TEST(NumberText, ShortestTexts)
{
    EXPECT_EQ(FormatShortest(0.1f), "0.1");
    // The float next below 0.1f: its text needs eight digits to be told from 0.1, and the product
    // on the next line gives the same float.
    EXPECT_EQ(FormatShortest(0.099999994f), "0.099999994");
    EXPECT_EQ(FormatShortest(10 * 0.01f), "0.099999994");
    EXPECT_EQ(FormatShortest(1.0e-10f), "1e-10");
    EXPECT_EQ(FormatShortest(8.854188e-12f), "8.854188e-12");
    EXPECT_EQ(FormatShortest(-0.0f), "-0");
    EXPECT_EQ(FormatShortest(0.1), "0.1");
    // The type decides how many digits are needed. Widened to double, 0.1f is no longer the
    // nearest value to 0.1, so the short text would read back as another number.
    EXPECT_EQ(FormatShortest(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(FormatShortest(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(FormatShortest(565.0), "565");
}

// Shortest means two things here: the text gives back the same bits, and it is hardly longer than
// the printf form with 17 digits for a double or 9 for a float, which are enough to tell any two
// values apart.
TEST(NumberText, ShortestTextsReadBackToTheSameBits)
{
    std::mt19937_64 random(7);
    for (int n = 0; n < 20000; ++n) {
        const double d = std::bit_cast<double>(random());
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        // NaNs are left out because a text does not carry their payload bits; infinities stay in.
        if (!std::isnan(d)) {
            const std::string text = FormatShortest(d);
            // Bits are compared because == would let a lost minus sign of zero pass.
            ASSERT_EQ(std::bit_cast<uint64_t>(ReadBack<double>(text)), std::bit_cast<uint64_t>(d))
                << text;
            ASSERT_LE(text.size(), Printf('g', 17, d).size() + 1) << text;
        }
        if (!std::isnan(f)) {
            const std::string text = FormatShortest(f);
            ASSERT_EQ(std::bit_cast<uint32_t>(ReadBack<float>(text)), std::bit_cast<uint32_t>(f))
                << text;
            ASSERT_LE(text.size(), Printf('g', 9, f).size() + 1) << text;
        }
    }
}

// Unlike ==, this tells -0.0 from 0.0, which the tests of the parsers depend on.
bool SameDouble(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST(NumberText, LeadingNumberReadsLikeAtof)
{
    struct Row {
        const char* text;
        double expected;
    };
    // These strings have to live as long as the rows, which hold only pointers into them.
    const std::string hundredDigits(100, '9');
    // 1 with 400 zeros is beyond the largest double; the next one, 1e-401, is below the smallest
    // subnormal.
    const std::string tooLarge = "1" + std::string(400, '0');
    const std::string tooSmall = "0." + std::string(400, '0') + "1";
    // An incomplete exponent is dropped and the number before it kept, so "1e+" is 1. Too large
    // gives infinity, too small gives zero, both with the sign kept. An exponent with more digits
    // than an integer holds must act as very large or very small and not wrap around, and a zero
    // in front stays zero whatever the exponent. 1.7976931348623159e308 lies far enough above the
    // largest double to round to infinity, and a hundred nines round to 1e100.
    const Row rows[] = {
        {"2,5", 2.0},
        {"2.5", 2.5},
        {"  3.5e2xyz", 350.0},
        {"\t\n\v\f\r 7", 7.0},
        {"+2.5", 2.5},
        {"-.5", -0.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e", 1.0},        // an exponent counts only with digits
        {"1e+", 1.0},
        {"1E-x", 1.0},
        {"1e5.5", 1e5},
        {"1..2", 1.0},
        {"12abc", 12.0},
        {"1.000e-04", 1.0e-4},
        {"0.000e+00", 0.0},
        {"-0", -0.0},
        {"-0.0e5", -0.0},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"1e-310", 1e-310},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1.7976931348623159e308", HUGE_VAL},
        {"1e99999999999999999999999", HUGE_VAL},
        {"1e-99999999999999999999999", 0.0},
        {"0e99999999999999999999999", 0.0},
        {"000000000000000000000000000000001.5", 1.5},
        {tooLarge.c_str(), HUGE_VAL},
        {tooSmall.c_str(), 0.0},
        {hundredDigits.c_str(), 1e100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const double value = ParseLeadingNumber(row.text);
        // First against the value written in the row, then against strtod, so an error in the
        // table itself would be noticed as well.
        EXPECT_TRUE(SameDouble(value, row.expected)) << value;
        // Decimal texts read exactly as the C library reads them.
        EXPECT_TRUE(SameDouble(value, std::strtod(row.text, nullptr)));
    }
}

TEST(NumberText, LeadingNumberIsDecimalOnly)
{
    // No number in front: 0, including the forms strtod would take beyond
    // plain decimals (hexadecimal, infinity, NaN).
    for (const char* text : {"", " ", "+", "-", ".", "-.", "+-1", "- 5", "e5", ",5", "abc",
                             "inf", "-infinity", "nan", "\xCE\xBC"}) {
        SCOPED_TRACE(text);
        const double value = ParseLeadingNumber(text);
        // The zero must be the positive one, also for "-" and "-.": a sign without digits does not
        // count.
        EXPECT_TRUE(SameDouble(value, 0.0)) << value;
    }
    // Hexadecimal: the leading 0 is the number.
    EXPECT_EQ(ParseLeadingNumber("0x10"), 0.0);
    // strtod would read this as 16; here reading stops at the X.
    EXPECT_EQ(ParseLeadingNumber("0X1p4"), 0.0);
    EXPECT_EQ(ParseLeadingNumber("10x1"), 10.0);
}

// A view need not end in a zero. Reading past its end would give 12345 instead of 12 and, in the
// second case, find the 5 that completes the exponent and give 100000 instead of 1.
TEST(NumberText, LeadingNumberReadsOnlyTheGivenView)
{
    const std::string text = "12345";
    EXPECT_EQ(ParseLeadingNumber(std::string_view(text).substr(0, 2)), 12.0);
    EXPECT_EQ(ParseLeadingNumber(std::string_view("1e5").substr(0, 2)), 1.0);
}

// The whole text must be the number, with only white space allowed around it. An empty optional
// keeps a refusal apart from a genuine 0. The limits are not symmetric: -2147483648 fits,
// 2147483648 does not.
TEST(NumberText, StrictInt32)
{
    struct Row {
        const char* text;
        std::optional<int32_t> expected;
    };
    const Row rows[] = {
        {"42", 42},
        {" -17 ", -17},
        {"+5", 5},
        {"\t9\n", 9},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"- 5", std::nullopt},
        {"1 2", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseInt32(row.text), row.expected);
    }
}

// Stricter than the leading number in its range too: 1e400 and 1e-400 are refused instead of
// becoming infinity and zero, while the smallest subnormal still counts as a value.
TEST(NumberText, StrictDouble)
{
    struct Row {
        const char* text;
        std::optional<double> expected;
    };
    const Row rows[] = {
        {"2.5", 2.5},
        {" -1e-4 ", -1e-4},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"1.000e-04", 1.0e-4},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1e-400", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0x1p3", std::nullopt},
        {"2,5", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1 2", std::nullopt},
        {"1.5x", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<double> value = ParseDouble(row.text);
        // Must agree before the values are compared, since the comparison reads both optionals.
        ASSERT_EQ(value.has_value(), row.expected.has_value());
        if (value) {
            EXPECT_TRUE(SameDouble(*value, *row.expected)) << *value;
        }
    }
    const std::optional<double> negativeZero = ParseDouble("-0");
    ASSERT_TRUE(negativeZero);
    // A comparison with 0.0 would hold for either zero; only the sign bit shows that the minus was
    // kept.
    EXPECT_TRUE(std::signbit(*negativeZero));
}

// Puts a locale with a decimal comma in force for the test's duration.
class CommaLocale {
public:
    CommaLocale()
    {
        if (TryInstalled())
            return;
        // None installed: compile one from the locale sources into a
        // private folder, when the machine has them.
        char folder[] = "/tmp/tm_locale_XXXXXX";
        // mkdtemp writes the real name over the X characters, which is why the template is a local
        // array and not a literal.
        if (!mkdtemp(folder))
            return;
        // Noted before anything is compiled, so the destructor removes the folder even when
        // localedef fails.
        m_folder = folder;
        const std::string command = "localedef -i de_DE -f UTF-8 " + m_folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // setlocale of the GNU C library searches the folder named by LOCPATH, so it must be
            // set before the second try. The result of that try is not needed here, as active()
            // tells it.
            setenv("LOCPATH", m_folder.c_str(), 1);
            TryInstalled();
        }
    }
    ~CommaLocale()
    {
        // The locale belongs to the whole process: without the return to "C", later tests would
        // compare against snprintf and strtod with a comma. The variable is withdrawn before the
        // folder it names is deleted.
        std::setlocale(LC_ALL, "C");
        if (!m_folder.empty()) {
            unsetenv("LOCPATH");
            std::filesystem::remove_all(m_folder);
        }
    }
    bool active() const { return m_active; }

private:
    bool TryInstalled()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                 "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
            // A name that can be set is not enough; the decimal point actually in force has to be
            // a comma.
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
                m_active = true;
                return true;
            }
        }
        // A locale that was set but had no comma may still be in force here.
        std::setlocale(LC_ALL, "C");
        return false;
    }

    bool m_active = false;
    std::string m_folder;
};

TEST(NumberText, UnaffectedByADecimalCommaLocale)
{
    CommaLocale locale;
    // Without such a locale the checks below would pass and prove nothing, so the test is reported
    // as skipped.
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(FormatFixed(8.0, 3), "8.000");
    EXPECT_EQ(FormatExp(1.0e-4, 3), "1.000e-04");
    EXPECT_EQ(FormatShortest(0.5), "0.5");
    EXPECT_EQ(FormatShortest(0.5f), "0.5");
    EXPECT_EQ(ParseLeadingNumber("2.5"), 2.5);
    // strtod would accept the comma in this locale and give 2.5; the entry must read the same on
    // every machine.
    EXPECT_EQ(ParseLeadingNumber("2,5"), 2.0);
    EXPECT_EQ(ParseDouble("2.5"), 2.5);
    EXPECT_EQ(ParseDouble("2,5"), std::nullopt);
    EXPECT_EQ(ParseInt32("1.000"), std::nullopt);
}

} // namespace
