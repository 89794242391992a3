// Real-number items: decimal decomposition, digit counts, the choice of a
// format and the fixed and exponent encoders.  All arithmetic on the values
// is single precision.
//
// Values with no decimal form here (NaN, infinities and magnitudes above
// 1e38) are written as the C library spells them, "nan", "inf" or "-inf",
// right-justified in the field's width, so that no reader can take them for
// a number.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "runtime/encode.h"
#include "runtime/line_columns.h"

namespace vx {

namespace {

constexpr float kPow10[10] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
constexpr float kLargestWritten = 1e38f;
constexpr float kFixedLimit = 1073741824.0f;  // 2^30: larger integer parts go to 7 digits

// a / 10^e.  Powers up to 10^9 come from the table; beyond it the quotient is
// formed in double so that neither the power nor the result leaves the range.
float scale_down(float a, int e) {
  if (e >= 0 && e < 10) return a / kPow10[e];
  if (e < 0 && e > -10) return a * kPow10[-e];
  return static_cast<float>(static_cast<double>(a) / std::pow(10.0, e));
}

// 0.5 * 10^-d, the rounding term at the d-th decimal.
float half_unit(int d) {
  if (d >= 0 && d < 10) return 0.5f / kPow10[d];
  if (d < 0 && d > -10) return 0.5f * kPow10[-d];
  return static_cast<float>(0.5 * std::pow(10.0, -static_cast<double>(d)));
}

int saturating_sub(int a, int b) {
  const long long r = static_cast<long long>(a) - b;
  return static_cast<int>(std::clamp<long long>(r, INT_MIN, INT_MAX));
}

int digit_count(int v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

// Writes the C library's spelling of a value the encoder has no form for;
// false when the value is an ordinary one.
bool put_unwritable(float value, long long width) {
  if (std::isfinite(value) && std::fabs(value) <= kLargestWritten) return false;
  const std::string_view text = std::isnan(value) ? "nan" : (value < 0.0f ? "-inf" : "inf");
  linecol::put_right(text, width);
  return true;
}

}  // namespace

void zpowrz(float value, float& mantissa, int& exponent) {
  const float a = std::fabs(value);
  if (a == 0.0f || !std::isfinite(a)) {
    // Zero decomposes as 0 * 10^0; a non-finite value is passed through.
    mantissa = a == 0.0f ? 0.0f : value;
    exponent = 0;
    return;
  }
  const float l = std::log10(a);
  int e = static_cast<int>(l);
  if (l < 0.0f) --e;
  float m = scale_down(a, e);
  while (m >= 10.0f) {
    m /= 10.0f;
    ++e;
  }
  while (m < 1.0f) {
    m *= 10.0f;
    --e;
  }
  mantissa = value < 0.0f ? -m : m;
  exponent = e;
}

void zrrepz(float value, int& nint, int& ndec, int& nsig) {
  constexpr float eps = 5.0f * 1.2e-7f;
  float m = 0.0f;
  int p = 0;
  zpowrz(std::fabs(value), m, p);
  if (m >= 10.0f * (1.0f - eps)) {
    ++p;
    m = 1.0f;
  }
  nint = std::max(p + 1, 0);
  float s = 1.0f;
  nsig = 1;
  for (;;) {
    const float q = std::trunc(m / s + 0.5f);
    if (std::fabs(m - q * s) <= eps * m) break;
    s *= 0.1f;
    if (s == 0.0f) break;
    ++nsig;
  }
  ndec = nsig - p - 1;
}

void rdtfmt(std::span<const float> values, int n, int& width, int& decimals, int& notation) {
  int most_int = 0, most_dec = 0, most_sig = 0;
  int neg = 0, big = 0, below = 0;
  const auto count = static_cast<std::size_t>(std::clamp<long long>(n, 0, values.size()));
  for (std::size_t k = 0; k < count; ++k) {
    const float v = values[k];
    if (std::isnan(v) || std::fabs(v) > kLargestWritten) continue;
    int nint = 0, ndec = 0, nsig = 0;
    zrrepz(v, nint, ndec, nsig);
    most_int = std::max(most_int, nint);
    most_dec = std::max(most_dec, ndec);
    most_sig = std::max(most_sig, nsig);
    const float a = std::fabs(v);
    if (v < 0.0f) neg = 1;
    if (a >= 1e10f || (a > 0.0f && a <= 1e-10f)) big = 1;
    if (a < 1.0f) below = 1;
  }

  int fixed_width = std::max(1, most_int) + neg + most_dec + 1;
  const int exp_decimals = most_sig - 1;
  const int mantissa_width = most_sig > 1 ? most_sig + 1 : most_sig;
  const int exp_width = mantissa_width + 2 + neg + below + big;
  int w = width;

  if (w > 0 && fixed_width > w && fixed_width > exp_width) fixed_width = 100;
  if (fixed_width > exp_width && fixed_width - neg >= 8) {
    notation = 1;
    width = std::max(w, exp_width);
    decimals = exp_decimals;
    return;
  }
  notation = -1;
  if (w <= 0) w = fixed_width;
  if (w >= fixed_width) {
    decimals = most_dec;
  } else {
    decimals = std::max(0, most_dec - (fixed_width - w));
    if (decimals == 0) w = most_int + neg + 1;
  }
  width = w;
}

void encf00(float value, int width, int decimals) {
  if (put_unwritable(value, width)) return;
  const long long start = linecol::next_column();
  const bool negative = value < 0.0f;
  const float r = std::fabs(value) + half_unit(decimals);
  if (put_unwritable(r, width)) return;  // only for absurd negative decimal counts

  char buf[26];
  if (r > kFixedLimit) {
    // Too large for the integer part: the first 7 digits and a power of ten.
    float m = 0.0f;
    int p = 0;
    zpowrz(r, m, p);
    const int e = p - 6;
    const auto digits = static_cast<long long>(std::trunc(scale_down(r, e)));
    linecol::put_right(linecol::int_text(negative ? -digits : digits, buf), 7);
    linecol::put('e');
    linecol::put_text(linecol::int_text(e, buf));
    // The field is width columns, also when the text was longer: the next
    // item starts after them (never before the field's first column).
    linecol::end_at(start - 1 + std::max(width, 0));
    return;
  }

  const int i = static_cast<int>(r);
  const long long w = width, d = decimals;
  if (!(i == 0 && value > 0.0f && w <= d + 1)) {
    buf[0] = '-';
    const std::string_view digits = linecol::int_text(i, buf + 1);
    const std::string_view text = negative ? std::string_view(buf, digits.size() + 1) : digits;
    linecol::put_right(text, d > 0 ? w - d - 1 : w);
  }
  if (d <= 0) return;

  linecol::put('.');
  const long long point = encbfl;
  if (value == 0.0f) {
    linecol::put('0');
  } else {
    // Decimals from the fraction, stopping at 7 significant digits.
    float f = r - std::trunc(r);
    int significant = i == 0 ? 0 : digit_count(i);
    for (long long k = 0; k < d && encbfl < kLineColumns; ++k) {
      const float t = 10.0f * f;
      const int digit = std::clamp(static_cast<int>(t), 0, 9);
      f = t - static_cast<float>(digit);
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 7) break;
      linecol::put(static_cast<char>('0' + digit));
    }
  }
  linecol::end_at(point + d);
}

void ence00(float value, int width, int decimals, int) {
  if (put_unwritable(value, width)) return;
  const long long start = linecol::next_column();
  float m = 0.0f;
  int p = 0;
  zpowrz(value, m, p);
  if (std::fabs(m) + half_unit(decimals) >= 10.0f) {
    m /= 10.0f;
    ++p;
  }
  const int mantissa_width = saturating_sub(width, 4);
  if (m == 0.0f) {
    encf00(0.0f, mantissa_width, 0);
  } else {
    encf00(m, mantissa_width, decimals);
  }
  while (encbfl >= start && encbfc[encbfl - 1] == ' ') linecol::end_at(encbfl - 1);
  linecol::put('e');
  char buf[24];
  linecol::put_text(linecol::int_text(p, buf));
  if (encbfl < start - 1 + width) linecol::end_at(start - 1 + width);
}

void encr00(float value, int width, int decimals, int notation) {
  int w = width;
  if (width == kFreeFormat) {
    linecol::skip(1);
    w = 0;
  }
  int d = decimals;
  int form = notation;
  if (notation == kFreeFormat) {
    const int asked = w;
    rdtfmt(std::span<const float>(&value, 1), 1, w, d, form);
    // A whole number in its own width needs no column for a point.
    if (asked == 0 && form < 0 && d == 0 && value != 0.0f) --w;
  }
  if (form < 0) {
    encf00(value, w, d);
  } else {
    ence00(value, w, d, 0);
  }
}

}  // namespace vx
