/*
 * Checks keyByName from both sides: a known name gives the key's scan code and the bytes it types,
 * and an unknown one gives an empty result.
 */
#include <gtest/gtest.h>

#include "hosts/headless/key_names.h"

namespace korv {
namespace {

TEST(KeyNames, NamedAndCharacterKeysGiveScanCodeAndTypedText) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::uint8_t scanCode;
        std::string typed;
    };
    // The arrows and F1 need the s suffix: their text starts with a zero byte, where a plain
    // literal turned into a std::string would end, leaving an empty expectation.
    const Case cases[] = {
        {"Enter", 28, "\r"},     {"enter", 28, "\r"},      {"Escape", 1, "\x1b"},
        {"Space", 57, " "},      {"Backspace", 14, "\b"},  {"Tab", 15, "\t"},
        {"Ctrl", 29, ""},        {"Up", 72, "\0\x48"s},    {"Down", 80, "\0\x50"s},
        {"Left", 75, "\0\x4b"s}, {"Right", 77, "\0\x4d"s}, {"F1", 59, "\0\x3b"s},
        {"1", 2, "1"},           {"0", 11, "0"},           {"p", 25, "p"},
        {"P", 25, "P"},          {"q", 16, "q"},           {"m", 50, "m"},
        {"/", 53, "/"},          {"з", 25, "\xA7"},  // the letter on the P key, CP866 167
        {"З", 25, "\x87"},                           // CP866 135
        {"й", 16, "\xA9"},       {"ф", 30, "\xE4"},        {"ю", 52, "\xEE"},
        {"ё", 41, "\xF1"},
    };
    for (const Case& c : cases) {
        const auto key = keyByName(c.name);
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(key->scanCode, c.scanCode) << c.name;
        EXPECT_EQ(key->typed, c.typed) << c.name;
    }
}

TEST(KeyNames, UnknownNamesAreRefused) {
    // A known name with a letter too many, or a character doubled, must not match by its
    // beginning.
    for (const char* name : {"", "Foo", "Enterr", "pp", "日", "F13"})
        EXPECT_FALSE(keyByName(name)) << name;
}

}  // namespace
}  // namespace korv
