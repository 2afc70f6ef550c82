/*
 * Checks the conversions between UTF-8 and CP866: the _cp literals, mostly at compile time, and
 * the two run-time functions in both directions, over all 256 codes and with input that has no
 * CP866 form.
 */
#include "platform/cp866.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(Cp866, LiteralsBecomeCodePageBytesWhileCompiling) {
    static_assert("А"_cp == "\x80");
    static_assert("Яя"_cp == "\x9F\xEF");
    static_assert("з"_cp == "\xA7");
    static_assert("З"_cp == "\x87");
    static_assert("█▀▄"_cp == "\xDB\xDF\xDC");
    static_assert("Ёё"_cp == "\xF0\xF1");
    static_assert("ENTER!"_cp == "ENTER!");
    // One byte per character: 13 here, where UTF-8 takes 23.
    static_assert(u8"Звезд будет: "_cp.size() == 13);
    EXPECT_EQ("Привет"_cp, "\x8F\xE0\xA8\xA2\xA5\xE2");
}

TEST(Cp866, RuntimeConversionBothWays) {
    const std::pair<const char*, const char*> cases[] = {
        {"Привет", "\x8F\xE0\xA8\xA2\xA5\xE2"},
        {"░▒▓│┤╡╢", "\xB0\xB1\xB2\xB3\xB4\xB5\xB6"},
        {"█▄▌▐▀", "\xDB\xDC\xDD\xDE\xDF"},
        {"№ 5", "\xFC 5"},
        {"plain", "plain"},
    };
    for (const auto& [utf8, cp] : cases) {
        EXPECT_EQ(utf8ToCp866(utf8), cp) << utf8;
        EXPECT_EQ(cp866ToUtf8(cp), utf8) << utf8;
    }
}

TEST(Cp866, EveryCodeRoundTrips) {
    // If two codes shared a character, one of them would come back changed.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp866(cp866ToUtf8(all)), all);
}

TEST(Cp866, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp866("€"), "?");
    // Split so that b is not read as a further digit of the hex escape.
    EXPECT_EQ(utf8ToCp866("a\xFF"
                          "b"),
              "a?b");
    EXPECT_EQ(utf8ToCp866("\xD0"), "?");  // a sequence cut off at the end
}

}  // namespace
}  // namespace korv
