/*
 * Turns numbers into text through integer arithmetic, reals as a count of ten-thousandths, so no
 * locale or exponent can enter.
 */
#include "printer/number_text.h"

#include <charconv>
#include <cmath>

namespace vx {

void append_integer(std::string& out, long long v) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  out.append(text, end);
}

void append_decimal(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0;
  // The cap keeps units in range: 9e14 times 1e4 is 9e18, below the long long limit of about
  // 9.22e18.
  const double held = std::fmin(std::fabs(v), kLargestDecimal);
  const auto units = static_cast<long long>(std::round(held * 1e4));
  if (units == 0) {
    out += '0';
    return;
  }
  if (v < 0) out += '-';
  append_integer(out, units / 10000);
  long long frac = units % 10000;
  // -2.50004 gives units 25000, split into 2 and 5000, and ends as -2.5. A zero fraction must
  // leave here, since the trimming loop below needs a nonzero digit to stop at.
  if (frac == 0) return;
  char digits[4];
  for (int i = 3; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  int len = 4;
  while (digits[len - 1] == '0') --len;
  out += '.';
  out.append(digits, static_cast<std::size_t>(len));
}

}  // namespace vx
