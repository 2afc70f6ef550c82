// Text from outside reaches the host's log escaped and cut: nothing a stranger sends can move
// the terminal's cursor, colour its text or fill a screen with one line.

#include <gtest/gtest.h>

#include <string>

#include "hosts/net/protocol/outside_text.h"

namespace korv {
namespace {

struct Case {
    const char* what;
    std::string bytes;
    std::size_t maxBytes;
    std::string shown;
};

TEST(OutsideText, ControlBytesAndBrokenUtf8AreEscapedAndLongTextIsCut) {
    const Case cases[] = {
        {"plain text", "/index.html", 80, "/index.html"},
        {"an escape sequence", "/\x1b[31mred", 80, "/\\x1b[31mred"},
        {"a line break and a tab", "a\r\nb\tc", 80, "a\\x0d\\x0ab\\x09c"},
        {"a zero byte", std::string("a\0b", 3), 80, "a\\x00b"},
        {"delete", "a\x7f", 80, "a\\x7f"},
        {"Cyrillic as it is", "игра", 80, "игра"},
        {"a four-byte sign as it is", "\xf0\x9f\x9a\x80", 80, "\xf0\x9f\x9a\x80"},
        {"a stray continuation byte", "a\x80z", 80, "a\\x80z"},
        {"a lead byte cut short", "a\xd0", 80, "a\\xd0"},
        {"an overlong slash", "\xc0\xaf", 80, "\\xc0\\xaf"},
        {"an overlong three-byte form", "\xe0\x80\xaf", 80, "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", 80, "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 80, "\\xf4\\x90\\x80\\x80"},
        {"a C1 control, which some terminals take for ESC [", "\xc2\x9b", 80, "\\xc2\\x9b"},
        {"the first letter past the C1 controls as it is", "\xc2\xa0", 80, "\xc2\xa0"},
        {"exactly the bound", "abcde", 5, "abcde"},
        {"one past the bound", "abcdef", 5, "ab…"},
        {"a long line", std::string(60000, 'x'), 80, std::string(77, 'x') + "…"},
        {"an escape is never cut in half", "ab\x1b", 5, "ab…"},
        {"a letter is never cut in half", "aaaaaиг", 8, "aaaaa…"},
        {"nothing", "", 80, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = shownOutsideText(c.bytes, c.maxBytes);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), std::max<std::size_t>(c.maxBytes, 3));
    }
}

TEST(OutsideText, TheDefaultBoundIsEightyBytes) {
    EXPECT_EQ(shownOutsideText(std::string(200, 'y')), std::string(77, 'y') + "…");
}

}  // namespace
}  // namespace korv
