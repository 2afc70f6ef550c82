#include "platform/number_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace korv {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of text already checked to be a decimal number (digits, point, exponent),
// correctly rounded: strtod does that in both C libraries we build with, where a
// floating-point from_chars is not everywhere. The game never changes the C locale, so the
// point is "." for strtod. Infinity (with the sign) beyond a double's range; 0 below it.
double decimalValue(std::string_view number) {
    const std::string copy(number);  // strtod wants the text to end with a NUL
    return std::strtod(copy.c_str(), nullptr);
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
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
    const double value = decimalValue(text.substr(start, i - start));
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

std::optional<double> parseDecimal(std::string_view text) {
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t whole = skipDigits(text, i);
    std::size_t end = whole;
    if (end < text.size() && text[end] == '.') end = skipDigits(text, end + 1);
    if (whole == i && end <= whole + 1) return std::nullopt;  // no digit before or after "."
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const std::size_t digitsEnd = skipDigits(text, e);
        if (digitsEnd == e) return std::nullopt;
        end = digitsEnd;
    }
    if (end != text.size()) return std::nullopt;
    errno = 0;
    const double value = decimalValue(text);
    if (errno == ERANGE && (std::isinf(value) || value == 0.0)) return std::nullopt;
    return value;
}

char* writeNumber(char* out, long value) {
    // " 5 " / "-5 ": the sign's place holds a blank for numbers that have none.
    char* p = out;
    if (value >= 0) *p++ = ' ';
    p = std::to_chars(p, out + kMostNumberBytes - 1, value).ptr;
    *p++ = ' ';
    return p;
}

std::string formatNumber(long value) {
    char buf[kMostNumberBytes];
    return std::string(buf, writeNumber(buf, value));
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
