#pragma once
// The numeric value of a text as BASIC's VAL gives it: blanks are skipped, then an
// optional sign, digits, a point and an exponent are read as far as they go; a text that
// does not start with a number is 0.
#include <string_view>

namespace vorn::shell {

double NumericValue(std::string_view text);
// NumericValue rounded to the nearest integer, kept within the range of a 16-bit integer
// (a configuration value outside it would not fit the shell's variables).
int RoundedValue(std::string_view text);
int RoundedValue(double value);

}  // namespace vorn::shell
