/*
 * Checks the conversions between numbers and text with tables of input and expected result.
 * Printing has one fixed form. Reading has several degrees of strictness: the lenient readers take
 * the number at the start of a text and fall back to 0, while the strict ones want the whole text
 * to be a number and answer with an empty optional otherwise, so a refusal can't be mistaken for a
 * real 0.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace korv {
namespace {

// A blank stands where a minus sign would, and one more blank follows the digits, so 5 and -5 both
// take three characters.
TEST(NumberText, PrintForm) {
    const std::pair<long, const char*> cases[] = {
        {0, " 0 "},       {5, " 5 "},          {-5, "-5 "},
        {2000, " 2000 "}, {-32768, "-32768 "}, {2147483647, " 2147483647 "},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(formatNumber(value), text) << value;
}

// What a line read from a file is worth: the number at its start, 0 when there is none.
TEST(NumberText, NumericValueOfText) {
    const std::pair<const char*, double> cases[] = {
        {"42", 42},   {"  -7", -7}, {"+3", 3},      {"12abc", 12}, {"abc", 0}, {"", 0},
        {"2.5", 2.5}, {".5", 0.5},  {" 750 ", 750}, {"-", 0},      {"1 2", 1},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(numericValue(text), value) << text;
}

// Halves go away from zero, and a value too big for the width stops at the nearer limit: 99999
// gives 32767, not the -31073 left by keeping its low 16 bits.
TEST(NumberText, NumericValueRoundsAndClampsToItsWidth) {
    EXPECT_EQ(numericValue16("2.5"), 3);
    EXPECT_EQ(numericValue16("-2.5"), -3);
    EXPECT_EQ(numericValue16("99999"), 32767);
    EXPECT_EQ(numericValue16("-99999"), -32768);
    EXPECT_EQ(numericValue32("3000000000"), 2147483647);
    EXPECT_EQ(numericValue32(" 751"), 751);
}

// Seconds in scripts and options: the whole word is the number, correctly rounded.
TEST(NumberText, DecimalIsTheWholeWord) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // One digit on either side of the point is enough, but a lone point is refused, and a plus
    // sign is accepted only in the exponent. Values beyond the range of a double are refused in
    // both directions, 1e400 as too large and 1e-400 as too small.
    const Case cases[] = {
        {"0", 0.0},
        {"1.5", 1.5},
        {"-2", -2.0},
        {"1.", 1.0},
        {".25", 0.25},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"1e+2", 100.0},
        {"0.1", 0.1},
        {"43200.125", 43200.125},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"e5", std::nullopt},
        {"1x", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1e-400", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(parseDecimal(text), value) << text;
    // A number of more digits than a double holds still gets its nearest value.
    EXPECT_EQ(parseDecimal("0.1000000000000000055511151231257827021181583404541015625"), 0.1);
    // The lenient reader doesn't refuse an overflow: 400 nines lie far above the largest double,
    // about 1.8e308, and become infinity.
    EXPECT_EQ(numericValue(std::string(400, '9')), HUGE_VAL);
}

TEST(NumberText, LineInputAcceptsOnlyAWholeNumberInRange) {
    struct Case {
        const char* text;
        std::optional<long> value;
    };
    // Out of range means refused here, not clamped as in numericValue16. A fraction is rounded,
    // yet an exponent is refused, although parseDecimal reads the same "1e3" as 1000.
    const Case cases[] = {
        {"12", 12},
        {"  -12  ", -12},
        {"+7", 7},
        {"2.5", 3},
        {"-0.4", 0},
        {"32767", 32767},
        {"-32768", -32768},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999999999999999999999999999999999999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInputInteger(c.text, -32768, 32767), c.value) << c.text;
    EXPECT_EQ(parseInputInteger("2147483647", INT32_MIN, INT32_MAX), 2147483647L);
    EXPECT_EQ(parseInputInteger("2147483648", INT32_MIN, INT32_MAX), std::nullopt);
}

}  // namespace
}  // namespace korv
