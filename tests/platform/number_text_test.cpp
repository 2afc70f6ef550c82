#include "platform/number_text.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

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

TEST(NumberText, NumericValueRoundsAndClampsToItsWidth) {
    EXPECT_EQ(numericValue16("2.5"), 3);
    EXPECT_EQ(numericValue16("-2.5"), -3);
    EXPECT_EQ(numericValue16("99999"), 32767);
    EXPECT_EQ(numericValue16("-99999"), -32768);
    EXPECT_EQ(numericValue32("3000000000"), 2147483647);
    EXPECT_EQ(numericValue32(" 751"), 751);
}

TEST(NumberText, LineInputAcceptsOnlyAWholeNumberInRange) {
    struct Case {
        const char* text;
        std::optional<long> value;
    };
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
