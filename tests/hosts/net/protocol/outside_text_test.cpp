// Text from outside as this program shows it: nothing a peer, a host or a journal sends can
// reach a terminal as a control sequence, and nothing long is shown whole.

#include <gtest/gtest.h>

#include <string>

#include "hosts/net/protocol/outside_text.h"

namespace korv {
namespace {

TEST(OutsideText, ControlBytesAndBrokenUtf8ShowEscaped) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text", "1.11", "1.11"},
        {"Cyrillic", "другое содержимое", "другое содержимое"},
        {"a colour escape", "\x1b[31mred", "\\x1b[31mred"},
        {"a line end and a tab", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
        {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
        {"delete", "a\x7f", "a\\x7f"},
        {"a C1 control in UTF-8 (CSI)",
         "a\xc2\x9b"
         "31m",
         "a\\xc2\\x9b31m"},
        {"the last character before the C1 controls' end", "\xc2\xa0", "\xc2\xa0"},
        {"a stray continuation byte", "a\x80z", "a\\x80z"},
        {"a CP866 word", "\x8f\xe0\xa8", "\\x8f\\xe0\\xa8"},
        {"a sequence cut at the end", "ok\xd0", "ok\\xd0"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong in three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"four bytes", "\xf0\x9f\x9a\x80", "\xf0\x9f\x9a\x80"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(shownOutsideText(c.bytes), c.shown) << c.what;
}

TEST(OutsideText, LongTextIsCutBetweenWholeCharacters) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t most;
        std::string shown;
    };
    const Case cases[] = {
        {"exactly the most", "abcd", 4, "abcd"},
        {"one byte more", "abcde", 4, "abcd…"},
        {"not inside an escape", "abc\x1b", 5, "abc…"},
        {"not inside a character", "abcя", 4, "abc…"},
        {"the default of 80", std::string(60'000, 'r'), 80, std::string(80, 'r') + "…"},
    };
    for (const Case& c : cases) {
        const std::string shown =
            c.most == 80 ? shownOutsideText(c.bytes) : shownOutsideText(c.bytes, c.most);
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

}  // namespace
}  // namespace korv
