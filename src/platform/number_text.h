#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// The platform's print-number form: a blank (or "-"), the digits, one trailing blank.
// 5 -> " 5 ", -5 -> "-5 ".
std::string formatNumber(long value);
// The same written at `out`, which has room for kMostNumberBytes; returns the end.
inline constexpr std::size_t kMostNumberBytes = 24;
char* writeNumber(char* out, long value);

// The numeric value of a piece of text: leading blanks skipped, an optional sign, digits with
// an optional decimal part, stopping at the first character that cannot continue the number;
// 0 when there is no number.
double numericValue(std::string_view text);
// numericValue rounded to the nearest integer (halves away from zero) and clamped to 16 bits.
std::int16_t numericValue16(std::string_view text);
// numericValue rounded and clamped to 32 bits.
std::int32_t numericValue32(std::string_view text);

// A whole number as the game's own files write it: leading blanks, an optional minus sign and
// decimal digits, up to the first character that cannot continue it (a plus sign or a decimal
// point ends it too); no digits give 0. Beyond 16 bits (never written by the game) it is
// clamped rather than wrapped.
std::int16_t wholeNumberValue16(std::string_view text);

// A decimal number that is the whole of `text`: an optional minus sign, digits with an
// optional decimal point and fraction (at least one digit in all), an optional exponent
// ("e" or "E", an optional sign, digits). No blanks, no plus sign in front, no "inf" or "nan";
// nothing when the form is wrong or the value is beyond a double's range. Correctly rounded.
std::optional<double> parseDecimal(std::string_view text);

// What a line input accepts for an integer target: optional blanks, an optional sign, digits
// (an optional decimal part is rounded), optional blanks, and a value within [min, max].
// Anything else (letters, an empty line, a value out of range) gives nothing.
std::optional<long> parseInputInteger(std::string_view text, long min, long max);

}  // namespace korv
