/*
 * Collects the characters of a number into a clean text, leaving out blanks, and lets strtod
 * convert it; the integer forms then round and limit the result.
 */
#include "shell/numeric_value.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace vorn::shell {

double NumericValue(std::string_view text) {
  std::string number;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  auto digits = [&] {
    bool any = false;
    for (skipBlanks(); i < text.size() && text[i] >= '0' && text[i] <= '9'; skipBlanks()) {
      number += text[i++];
      any = true;
    }
    return any;
  };
  skipBlanks();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool mantissa = digits();
  skipBlanks();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    // digits() has to stand first: it consumes the decimals, and "1.5" would lose its 5 if a true
    // mantissa skipped the call.
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return 0;
  skipBlanks();
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exponent = "e";
    size_t mark = i++;
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent += text[i++];
    // digits() appends to number, so the mantissa is set aside while the exponent is read. "1 2D3"
    // becomes "12e3", or 12000, while "5E+" has no exponent digits and stays 5.
    std::string before = number;
    number.clear();
    if (digits()) {
      exponent += number;
      number = before + exponent;
    } else {
      number = before;
      i = mark;
    }
  }
  double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

int RoundedValue(double value) {
  if (!std::isfinite(value)) return 0;
  // The limits are applied before rounding, so lround gets only values that fit; halves go away
  // from zero, 2.5 to 3 and -2.5 to -3.
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int>(std::lround(value));
}

int RoundedValue(std::string_view text) { return RoundedValue(NumericValue(text)); }

}  // namespace vorn::shell
