#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace korv {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number at the start of `text` after `i`: an optional sign, digits and an optional
// decimal part. Advances i past what it used; `digits` tells whether there was any digit.
double scanNumber(std::string_view text, std::size_t& i, bool& digits) {
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    digits = false;
    for (; i < text.size() && isDigit(text[i]); ++i) digits = true;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i) digits = true;
    if (!digits) return 0.0;
    double value = 0.0;
    // Correctly rounded; only a run of hundreds of digits can be out of range.
    if (std::from_chars(text.data() + start, text.data() + i, value).ec != std::errc{})
        value = std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}

std::size_t skipBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

template <typename Int>
Int roundedClamped(double v) {
    const double r = std::round(v);  // halves away from zero
    if (r <= std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
    if (r >= std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}

}  // namespace

std::string formatNumber(long value) {
    // " 5 " / "-5 ": the sign's place holds a blank for numbers that have none.
    char buf[24];
    char* p = buf;
    if (value >= 0) *p++ = ' ';
    p = std::to_chars(p, buf + sizeof buf - 1, value).ptr;
    *p++ = ' ';
    return std::string(buf, p);
}

double numericValue(std::string_view text) {
    std::size_t i = skipBlanks(text, 0);
    bool digits = false;
    const double v = scanNumber(text, i, digits);
    return digits ? v : 0.0;
}

std::int16_t numericValue16(std::string_view text) {
    return roundedClamped<std::int16_t>(numericValue(text));
}

std::int32_t numericValue32(std::string_view text) {
    return roundedClamped<std::int32_t>(numericValue(text));
}

std::optional<long> parseInputInteger(std::string_view text, long min, long max) {
    std::size_t i = skipBlanks(text, 0);
    bool digits = false;
    const double v = scanNumber(text, i, digits);
    i = skipBlanks(text, i);
    if (!digits || i != text.size()) return std::nullopt;
    const double r = std::round(v);
    if (!(r >= static_cast<double>(min) && r <= static_cast<double>(max))) return std::nullopt;
    return static_cast<long>(r);
}

std::int16_t wholeNumberValue16(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 32768L);
    return static_cast<std::int16_t>(negative ? -value : std::min(value, 32767L));
}

}  // namespace korv
