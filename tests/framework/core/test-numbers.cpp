// test-numbers.cpp -- Str, Format, Val and ToInt32, as tables of named cases. Str and Format
// are checked in both their forms: returning a text, and appending to a buffer.
#include "rb/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

using namespace rb;

namespace {

// NaN, infinity and the largest finite double feed the tables below; the tests expect Str and
// Format to give kMax's digits for an infinity, and Val to clamp overflow to ±kMax.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// Str(value) is `expected`, and so is what AppendStr adds to a buffer that holds text already.
void ExpectStr(double value, const std::string &expected, const std::string &name) {
    EXPECT_EQ(Str(value), expected) << name;
    // The buffer already holds text, so the check fails if AppendStr replaces the contents instead
    // of adding to the end.
    std::string buffer = "held, ";
    AppendStr(buffer, value);
    EXPECT_EQ(buffer, "held, " + expected) << name << " (appended)";
}

// Does for Format and AppendFormat what ExpectStr does for Str. The first message shows both the
// value and the pattern, because one value can appear under several patterns.
void ExpectFormat(double value, const char *pattern, const std::string &expected,
                  const std::string &name) {
    EXPECT_EQ(Format(value, pattern), expected)
        << name << ": Format(" << value << ", \"" << pattern << "\")";
    std::string buffer = "held, ";
    AppendFormat(buffer, value, pattern);
    EXPECT_EQ(buffer, "held, " + expected) << name << " (appended)";
}

// One named row: a double and the exact text Str must give for it.
struct StrCase {
    const char *name;
    double value;
    const char *expected;
};

// Str writes at most 15 significant digits, never uses an exponent, and drops trailing zeros and a
// bare point. For example, 123456789012345678 keeps 123456789012346 and then zeros. An exact
// binary tie such as 10000000000000.25 sits halfway at the 15th digit, so it goes to the even
// digit: 10000000000000.2.
TEST(Str, DoubleTable) {
    const StrCase cases[] = {
        {"a half", 8.5, "8.5"},
        {"a whole number", 11.0, "11"},
        {"inches to cm", 0.75 * 2.54, "1.905"},
        {"tiny, no exponent", 1e-7, "0.0000001"},
        {"huge, no exponent", 1e20, "100000000000000000000"},
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"NaN", kNaN, "0"},
        {"negative", -2.5, "-2.5"},
        {"a tenth", 0.1, "0.1"},
        {"a third, 15 digits", 1.0 / 3.0, "0.333333333333333"},
        {"two thirds rounds", 2.0 / 3.0, "0.666666666666667"},
        {"beyond 15 digits", 123456789012345678.0, "123456789012346000"},
        {"cm unit", 28.346457, "28.346457"},
        {"colour fraction", 128 / 255.0, "0.501960784313725"},
        {"one", 1.0, "1"},
        {"a hundred", 100.0, "100"},
        {"1e15", 1e15, "1000000000000000"},
        {"small fraction", 0.000123, "0.000123"},
        {"0.1 + 0.2", 0.1 + 0.2, "0.3"},
        {"negative small", -0.0001, "-0.0001"},
        {"points", 595.2756, "595.2756"},
        {"rounds up to a power of ten", 9.9999999999999999e5, "1000000"},
        {"15 nines round up to a power of ten", 99999.9999999999951, "100000"},
        {"an exact tie goes to the even digit, down", 10000000000000.25, "10000000000000.2"},
        {"an exact tie goes to the even digit, up", 10000000000000.75, "10000000000000.8"},
        {"a tie beyond the exact range", 100000000000000.5, "100000000000000"},
        {"a page coordinate", 755.99928, "755.99928"},
        {"a running sum", 0.1 + 0.2 + 0.3 + 0.4 + 0.5 + 0.6 + 0.7, "2.8"},
        {"just below 1e14", 99999999999999.9, "99999999999999.9"},
        {"1e14", 1e14, "100000000000000"},
        {"just above 1e-7", 1.0000000000000002e-7, "0.0000001"},
        {"just below 1e-7", 9.999999999999999e-8, "0.0000001"},
    };
    // Each row's name labels its failure, so one wrong row doesn't hide the others.
    for (const auto &c : cases)
        ExpectStr(c.value, c.expected, c.name);
}

// The reference for values below 10^15: 15 significant digits as to_chars rounds them, written
// out positionally.
std::string FifteenDigits(double v) {
    char buf[64];
    // Scientific notation with 14 decimals is one digit before the point plus 14 after, which is
    // 15 significant digits rounded by to_chars, for example "1.23456789012346e+02".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    // stoi reads the signed exponent after the 'e', so "+02" gives 2 and "-07" gives -7.
    const int exponent = std::stoi(sci.substr(sci.find('e') + 1));
    // Writing in fixed notation with 14 minus the exponent decimals keeps the same 15 significant
    // digits: exponent 2 gives 12 decimals, as in 123.456789012346. From exponent 14 up, the max
    // clamps this to 0 decimals, which is why the reference only holds below 10^15.
    res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                        std::max(0, 14 - exponent));
    std::string fixed(buf, res.ptr);
    // Trailing zeros are trimmed only when there is a point, so a whole number such as "100" keeps
    // its zeros. A point left with nothing after it is removed too.
    if (fixed.find('.') != std::string::npos) {
        fixed.erase(fixed.find_last_not_of('0') + 1);
        if (fixed.back() == '.')
            fixed.pop_back();
    }
    return fixed;
}

TEST(Str, AgreesWithCorrectRoundingAcrossMagnitudes) {
    // Values of every size a page is made of and beyond (2^-40 to 2^49), spread over their
    // binary digits.
    std::uint64_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        // One step of a 64-bit linear congruential generator. The unsigned arithmetic wraps modulo
        // 2^64.
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The top 53 bits of the state divided by 2^53 give a fraction in [0, 1), so the mantissa
        // lies in [1, 2) with all of its binary digits random.
        const double mantissa = 1.0 + static_cast<double>(state >> 11) / 9007199254740992.0;
        // state % 89 is 0 to 88, so the binary exponent runs from -40 to 48 and every value lies
        // in [2^-40, 2^49). That stays below 10^15, where FifteenDigits applies.
        const double value = std::ldexp(mantissa, static_cast<int>(state % 89) - 40);
        // ASSERT stops at the first mismatch, so one wrong rule doesn't report thousands of
        // failures.
        ASSERT_EQ(Str(value), FifteenDigits(value)) << "value " << value;
        // The expected text for the negated value is the positive reference with a minus in front.
        std::string negative = FifteenDigits(value);
        negative.insert(negative.begin(), '-');
        ASSERT_EQ(Str(-value), negative) << "value " << -value;
    }
}

TEST(Str, InfinitiesAndExtremes) {
    // An infinity gives the largest finite value's digits (15 significant, then zeros).
    const std::string big = Str(kInf);
    // The largest double is about 1.8e308, so it has 309 integer digits and no fraction.
    EXPECT_EQ(big.size(), 309u) << big;
    // Only the first 15 significant digits are real; every later place is a zero, as checked on
    // the next line.
    EXPECT_EQ(big.substr(0, 15), "179769313486232");
    EXPECT_EQ(big.find_first_not_of('0', 15), std::string::npos);
    EXPECT_EQ(Str(-kInf), "-" + big);
    EXPECT_EQ(Str(kMax), big);
    // 5e-324, the smallest positive subnormal, must also come out positionally: "0." followed by
    // hundreds of zeros and, at the very end, its 15 significant digits.
    const std::string tiny = Str(5e-324);
    EXPECT_EQ(tiny.find_first_of("eE"), std::string::npos) << tiny;
    EXPECT_EQ(tiny.substr(0, 2), "0.");
    EXPECT_EQ(tiny.substr(tiny.size() - 15), "494065645841247");
}

TEST(Str, NeverExponentNanOrComma) {
    const double values[] = {1e-300, 1e300, -1e-20, 123.456e50, kNaN, kInf, 6.02214076e23};
    for (double v : values) {
        const std::string s = Str(v);
        // The letters cover an exponent, a decimal comma, and the letters of "nan" and "inf", so a
        // single search rejects all of them.
        EXPECT_EQ(s.find_first_of("eE,naif"), std::string::npos) << "got " << s;
    }
}

// The int32 overload. The minimum is included because its magnitude doesn't fit in a positive
// int32.
TEST(Str, Int32Table) {
    EXPECT_EQ(Str(std::int32_t{0}), "0");
    EXPECT_EQ(Str(std::int32_t{-5}), "-5");
    EXPECT_EQ(Str(std::int32_t{22}), "22");
    EXPECT_EQ(Str(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(Str(std::numeric_limits<std::int32_t>::max()), "2147483647");
}

TEST(Str, ColourComponentsSurviveTheTripThroughText) {
    for (int i = 0; i <= 255; ++i) {
        // Each 8-bit colour component i/255 goes through text and back. Scaling by 255 and
        // rounding with ToInt32 must give i again, so 15 digits are enough for colours.
        const std::string text = Str(i / 255.0);
        EXPECT_EQ(ToInt32(Val(text) * 255), i) << "component " << i << " as " << text;
    }
    // Component 128 is checked once more on its own; its text is the "colour fraction" row of the
    // Str table.
    EXPECT_EQ(ToInt32(Val(Str(128 / 255.0)) * 255), 128);
}

TEST(Str, ShortestFormReadsBack) {
    // 0.75 * 2.54 shows as "1.905". Reading that back and dividing by 2.54 must give exactly 0.75,
    // not a neighbour of it.
    EXPECT_EQ(Val(Str(0.75 * 2.54)) / 2.54, 0.75);
    // Each of these has at most 15 significant digits, so its text reads back to the identical
    // double.
    const double values[] = {0.1, 72.0, 28.346457, 8.5, 1e-7, 0.123456789012345};
    for (double v : values)
        EXPECT_EQ(Val(Str(v)), v) << Str(v);
}

// One named row: a value, a pattern, and the exact text Format must give.
struct FormatCase {
    const char *name;
    double value;
    const char *pattern;
    const char *expected;
};

// In a pattern, '0' is a place that always shows a digit, '#' shows a digit only where it adds
// one, a leading '-' is a sign place, and other characters are copied. Rounding is half away from
// zero, judged on the decimal digits Str shows, so 1.005 (stored slightly below) still gives 1.01.
// A result that rounds to zero has no sign.
TEST(Format, PatternTable) {
    const FormatCase cases[] = {
        // The six patterns of the PDF writer.
        {"colour", 0.5, "0.00", "0.50"},
        {"colour one", 1.0, "0.00", "1.00"},
        {"colour rounds half up", 0.125, "0.00", "0.13"},
        {"decimal halves as Str shows them", 1.005, "0.00", "1.01"},
        {"negative rounds away from zero", -0.125, "0.00", "-0.13"},
        {"negative that rounds to zero has no sign", -0.001, "0.00", "0.00"},
        {"negative half rounds away", -0.005, "0.00", "-0.01"},
        {"negative zero", -0.0, "0.00", "0.00"},
        {"NaN formats as zero", kNaN, "0.00", "0.00"},
        {"scale", 1.23456789, "0.00000", "1.23457"},
        {"scale one", 1.0, "0.00000", "1.00000"},
        {"xref offset", 12345, "0000000000", "0000012345"},
        {"xref zero", 0, "0000000000", "0000000000"},
        {"xref ten digits", 9876543210.0, "0000000000", "9876543210"},
        {"more digits than places are kept", 123456789012.0, "0000000000", "123456789012"},
        {"xref rounds", 12345.5, "0000000000", "0000012346"},
        {"year", 2024, "0000", "2024"},
        {"month", 7, "00", "07"},
        {"more than two digits", 123, "00", "123"},
        {"negative with two places", -7, "00", "-07"},
        {"rotation", 0.70710678118654757, "-00000.00000000", "00000.70710678"},
        {"rotation negative", -0.70710678118654757, "-00000.00000000", "-00000.70710678"},
        {"rotation larger", -123.5, "-00000.00000000", "-00123.50000000"},
        {"rotation tiny negative is zero", -1e-12, "-00000.00000000", "00000.00000000"},
        {"sign place, positive", 7, "-00", "07"},
        // The general grammar.
        {"integer rounding", 1.5, "0", "2"},
        {"integer rounding negative", -1.5, "0", "-2"},
        {"integer half", 2.5, "0", "3"},
        {"hash shows a digit", 0.5, "#", "1"},
        {"hash integer", 1234.5, "#", "1235"},
        {"hash fraction trimmed", 1.5, "#.##", "1.5"},
        {"hash fraction gone with its point", 1.0, "#.##", "1"},
        {"mixed fraction", 3.14159, "0.0#", "3.14"},
        {"mixed fraction short", 3.1, "0.0#", "3.1"},
        {"mixed fraction zero", 3.0, "0.0#", "3.0"},
        {"hash before zero", 5, "#0.00", "5.00"},
        {"literal text", 5, "0 pt", "5 pt"},
        {"literal prefix", 5, "x0", "x5"},
        {"large value", 1e20, "0", "100000000000000000000"},
        {"rounding carries", 9.999, "0.00", "10.00"},
        {"rounding carries to a new digit", 99.5, "00", "100"},
        {"no decimals in pattern", 0.49, "0", "0"},
        {"group mark between digits", 1234.5, "#,##0.00", "1,234.50"},
        {"group mark without a digit to its left", 123, "#,##0", "123"},
        {"digits beyond the places keep one mark", 12345, "#,##0", "12,345"},
    };
    for (const auto &c : cases)
        ExpectFormat(c.value, c.pattern, c.expected, c.name);
}

// A group mark repeats across the whole integer part. The group size is the number of digit places
// after the last mark, so "#,#0" groups by two: 1234567 gives 1,23,45,67. In "0,000" the zeros
// fill their places, so 12 gives 0,012.
TEST(Format, GroupsEveryDigitOfTheIntegerPart) {
    const FormatCase cases[] = {
        {"millions", 1234567, "#,##0", "1,234,567"},
        {"billions", 1234567890, "#,##0", "1,234,567,890"},
        {"a whole group of zeros", 1000000, "#,##0", "1,000,000"},
        {"with decimals", 1234567.891, "#,##0.00", "1,234,567.89"},
        {"negative", -1234567, "#,##0", "-1,234,567"},
        {"negative with a sign place", -1234567.25, "-#,##0.0", "-1,234,567.3"},
        {"a small number has no mark", 5, "#,##0", "5"},
        {"zero", 0, "#,##0.00", "0.00"},
        {"below one", 0.5, "#,##0.00", "0.50"},
        {"exactly one group", 999, "#,##0", "999"},
        {"one digit past a group", 1000, "#,##0", "1,000"},
        {"rounding carries into a new group", 999999.996, "#,##0.00", "1,000,000.00"},
        {"groups of the places after the last mark", 1234567, "#,#0", "1,23,45,67"},
        {"zeros before the mark fill their places", 12, "0,000", "0,012"},
    };
    for (const auto &c : cases)
        ExpectFormat(c.value, c.pattern, c.expected, c.name);
}

// An empty pattern gives exactly what Str gives.
TEST(Format, EmptyPatternIsStr) { ExpectFormat(8.5, "", "8.5", "empty pattern"); }

TEST(Format, InfinityIsTheLargestFiniteValue) {
    // 15 digits and 294 zeros make 309, the same digits Str gives for an infinity.
    const std::string digits = "179769313486232" + std::string(294, '0');
    ExpectFormat(kInf, "0.00", digits + ".00", "infinity");
    ExpectFormat(-kInf, "0", "-" + digits, "negative infinity");
}

// The text is a std::string so rows can be built by concatenation with kZeros.
struct ValCase {
    const char *name;
    std::string text;
    double expected;
};

// A hundred thousand zeros: a number may have as many digits as the exponent's value.
const std::string kZeros(100000, '0');

// Val reads the number at the start of the text and never fails: text with no number gives 0,
// overflow gives ±kMax, and underflow gives 0. For example, "0." + 100000 zeros + "15e100001" is
// 1.5e-100001 × 10^100001 = 1.5. With "1e1000000" instead, the result is 1e899999, still an
// overflow.
TEST(Val, Table) {
    const ValCase cases[] = {
        {"empty", "", 0},
        {"letters", "abc", 0},
        {"leading blank", " 12", 12},
        {"leading tab", "\t12", 12},
        {"exponent", "1e3", 1000},
        {"upper exponent", "1E2", 100},
        {"nan is no number", "nan", 0},
        {"inf is no number", "inf", 0},
        {"overflow is finite", "1e999", kMax},
        {"negative overflow", "-1e999", -kMax},
        {"huge exponent digits", "1e99999999999999999999", kMax},
        {"underflow", "1e-999", 0},
        {"zero with big exponent", "0e99999", 0},
        // However many digits shift it, an exponent beyond the range decides the side.
        {"overflow past a hundred thousand zeros after the point", "0." + kZeros + "1e1000000",
         kMax},
        {"underflow past a hundred thousand digits before the point", "1" + kZeros + "e-1000000",
         0},
        {"overflow past a hundred thousand comma zeros", "0," + kZeros + "1e1000000", kMax},
        {"within the range after a hundred thousand zeros", "0." + kZeros + "15e100001", 1.5},
        {"trailing letters", "12abc", 12},
        {"negative", "-3.5", -3.5},
        {"plus", "+2", 2},
        {"leading point", ".5", 0.5},
        {"trailing point", "5.", 5},
        {"exponent without digits", "1e", 1},
        {"exponent sign without digits", "1e+", 1},
        {"second point stops", "1.2.3", 1.2},
        {"sign then blank", "- 5", 0},
        {"hex is not read", "0x10", 0},
        {"all parts", "  -0.75e1x", -7.5},
        {"many digits", "123456789012345678901234567890", 1.2345678901234568e29},
        {"leading zeros", "00012", 12},
        {"lone point", ".", 0},
        {"lone sign", "-", 0},
        {"colour text", "0.501960784313725", 0.501960784313725},
        {"blank then newline", " \n5", 0},
        // A comma is the decimal mark of a number that has no point.
        {"decimal comma", "1,5", 1.5},
        {"comma, sign and exponent", "-1,5e2", -150},
        {"comma in every part", "  -0,75e1x", -7.5},
        {"leading comma", ",5", 0.5},
        {"trailing comma", "5,", 5},
        {"lone comma", ",", 0},
        {"sign and comma", "-,5", -0.5},
        {"comma then exponent", "1,e2", 100},
        {"second comma stops", "1,5,3", 1.5},
        {"a comma is no group mark", "1,000", 1},
        {"comma number before a blank", "1,5 2.5", 1.5},
        {"point after the exponent", "1,5e1.5", 15},
        {"comma overflow is finite", "1,5e999", kMax},
        {"comma underflow", "1,5e-999", 0},
        {"long comma number", "0,501960784313725", 0.501960784313725},
        // A point anywhere in the run of digits and marks is the mark; a comma ends the number.
        {"both marks read to the comma", "1,000.5", 1},
        {"point then comma", "1.5,3", 1.5},
        {"comma, digits, point", "1,5.3", 1},
        {"comma, comma, point", "1,5,3.2", 1},
    };
    for (const auto &c : cases) {
        const double got = Val(c.text);
        // The text is cut to 60 characters so the hundred-thousand-zero rows don't flood the
        // failure message.
        EXPECT_EQ(got, c.expected) << c.name << ": Val(\"" << c.text.substr(0, 60)
                                   << (c.text.size() > 60 ? "..." : "") << "\")";
        // Every result must be finite, including the rows that overflow to kMax.
        EXPECT_TRUE(std::isfinite(got)) << c.name;
    }
}

struct ToInt32Case {
    const char *name;
    double value;
    std::int32_t expected;
};

// ToInt32 rounds half away from zero, gives 0 for NaN, and clamps to the int32 range. So
// 2147483646.6 rounds to the maximum, and anything beyond it, infinity included, stays there.
TEST(ToInt32, Table) {
    constexpr std::int32_t kMaxI = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMinI = std::numeric_limits<std::int32_t>::min();
    const ToInt32Case cases[] = {
        {"half", 0.5, 1},
        {"negative half", -0.5, -1},
        {"two and a half", 2.5, 3},
        {"negative two and a half", -2.5, -3},
        {"below half", 1.4999, 1},
        {"just below half", 0.49999999999999994, 0},
        {"NaN", kNaN, 0},
        {"beyond the range", 1e10, kMaxI},
        {"beyond the range, negative", -1e10, kMinI},
        {"infinity", kInf, kMaxI},
        {"negative infinity", -kInf, kMinI},
        {"max and a bit", 2147483647.4, kMaxI},
        {"rounds to max", 2147483646.6, kMaxI},
        {"min and a bit", -2147483648.4, kMinI},
        {"rounds below min", -2147483648.6, kMinI},
        {"zero", 0.0, 0},
        {"negative zero", -0.0, 0},
        {"colour", 0.501960784313725 * 255, 128},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToInt32(c.value), c.expected) << c.name << ": ToInt32(" << c.value << ")";
}

// Under a comma locale (the suite runs once with LC_ALL=de_DE.UTF-8, and this test switches
// to it itself where it is at hand: the build makes it in the build folder), nothing changes.
TEST(Numbers, IndependentOfTheCLocale) {
    // The name is copied at once, because a later setlocale call may overwrite the text the
    // returned pointer shows.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null when the locale isn't installed, and then the test runs in whatever
    // locale is current.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (comma) {
        char buf[16];
        // snprintf follows the C locale, so a comma here shows the switch really took effect.
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        EXPECT_STREQ(buf, "1,5") << "the comma locale is not in force";
    }
    // The same results as the tables give, now under a decimal comma.
    EXPECT_EQ(Str(8.5), "8.5");
    EXPECT_EQ(Str(0.75 * 2.54), "1.905");
    EXPECT_EQ(Format(0.5, "0.00"), "0.50");
    EXPECT_EQ(Format(-0.70710678118654757, "-00000.00000000"), "-00000.70710678");
    EXPECT_EQ(Val("1.5"), 1.5);
    EXPECT_EQ(Val("1,5"), 1.5);
    EXPECT_EQ(Val("1,000.5"), 1);
    // The original locale is restored before any skip, so later tests run as before.
    std::setlocale(LC_ALL, before.c_str());
    // The skip comes after the checks, so they have still run in the current locale.
    if (!comma)
        GTEST_SKIP() << "the comma locale de_DE.UTF-8 is not at hand (the build makes it in the "
                        "build folder from the `locales` package's sources; see cmake's "
                        "message); checked in the current locale only";
}

} // namespace
