// Real-number items: decimal decomposition, digit counts, the choice of a
// format and the fixed and exponent encoders.  All arithmetic on the values
// is single precision.
//
// Values with no decimal form here (NaN, infinities and magnitudes above
// 1e38) are written as the C library spells them, "nan", "inf" or "-inf",
// right-justified in the field's width, so that no reader can take them for
// a number.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// m = a / 10^e brought into [1, 10) by tens, e counting them: the mantissa
// and exponent of a.
void into_range(float m, int e, float& mantissa, int& exponent) {
  while (m >= 10.0f) {
    m /= 10.0f;
    ++e;
  }
  while (m < 1.0f) {
    m *= 10.0f;
    --e;
  }
  mantissa = m;
  exponent = e;
}

// a = mantissa * 10^exponent with the mantissa in [1, 10), from a first
// guess e at the exponent.
void normalise(float a, int e, float& mantissa, int& exponent) {
  into_range(scale_down(a, e), e, mantissa, exponent);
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

// m with the sign of value.
float negative_of(float value, float m) { return value < 0.0f ? -m : m; }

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
  float m = 0.0f;
  normalise(a, e, m, exponent);
  mantissa = value < 0.0f ? -m : m;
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

namespace {

// ---- Free format ----
//
// The free-format item is the common one (every number of the deferred file),
// so it has its own path: the same arithmetic as rdtfmt, encf00 and ence00
// for one value with no width, on a local field that is copied into the line
// once.  Nothing in a free-format field depends on the line's columns, so the
// copy, cut at the last column, gives what the general routines write.

// 10^k for k = -46 .. 39 (the range of float magnitudes and one more).
constexpr int kPowLow = -46, kPowHigh = 39;
struct PowersOfTen {
  double p[kPowHigh - kPowLow + 1];
  PowersOfTen() {
    for (int k = kPowLow; k <= kPowHigh; ++k) p[k - kPowLow] = std::pow(10.0, k);
  }
  double operator[](int k) const { return p[k - kPowLow]; }
};
const PowersOfTen kTen;

// The exponent zpowrz starts from, trunc(log10(a)) less 1 for a negative
// logarithm, asked of log10 itself.
int log10_exponent(float a) {
  const float l = std::log10(a);
  int e = static_cast<int>(l);
  if (l < 0.0f) --e;
  return e;
}

// Within this relative distance of a power of ten the rounding of log10
// decides the exponent; further away it is the floor of the exact logarithm.
constexpr double kNear = 1e-3;

// The same exponent for a subnormal a: the floor of the exact logarithm,
// found by counting up the powers of ten from the smallest, or log10's
// answer close to a power of ten.
int subnormal_exponent(float a) {
  int k = kPowLow;
  const double d = a;
  while (k + 1 < kPowHigh && d >= kTen[k + 1]) ++k;
  if (std::fabs(d - kTen[k]) <= kNear * kTen[k] || std::fabs(d - kTen[k + 1]) <= kNear * kTen[k + 1]) {
    return log10_exponent(a);
  }
  return k;
}

// For each binary exponent of a normal float (2^b <= a < 2^(b+1)): the floor
// of log10(2^b), the power of ten above it (at most one lies in the binade,
// which spans a factor of 2), and the band around a power of ten that meets
// the binade, if one does (lo > hi otherwise).
struct Binade {
  double next_power;
  double near_lo, near_hi;
  int floor_exponent;
};
struct Binades {
  Binade b[256];
  Binades() {
    for (int biased = 1; biased < 255; ++biased) {
      Binade& e = b[biased];
      const double low = std::ldexp(1.0, biased - 127), high = 2.0 * low;
      int k = kPowLow;
      while (k + 1 < kPowHigh && low >= kTen[k + 1]) ++k;
      e.floor_exponent = k;
      e.next_power = kTen[k + 1];
      e.near_lo = 1.0;
      e.near_hi = 0.0;
      for (int j : {k, k + 1}) {
        const double lo = kTen[j] - kNear * kTen[j], hi = kTen[j] + kNear * kTen[j];
        if (hi >= low && lo < high) {
          e.near_lo = lo;
          e.near_hi = hi;
        }
      }
    }
  }
};
const Binades kBinades;

// The exponent zpowrz starts from for a finite a > 0: the floor of the exact
// logarithm, or log10's answer close to a power of ten.
int first_exponent(float a) {
  const unsigned biased = (std::bit_cast<std::uint32_t>(a) >> 23) & 0xFFu;
  if (biased == 0) return subnormal_exponent(a);
  const Binade& e = kBinades.b[biased];
  const double d = a;
  if (d >= e.near_lo && d <= e.near_hi) return log10_exponent(a);
  return e.floor_exponent + (d >= e.next_power ? 1 : 0);
}

// scale_down with the powers beyond the float table taken from kTen (the
// same values std::pow gives).
float scale_down_fast(float a, int e) {
  if (e >= 0 && e < 10) return a / kPow10[e];
  if (e < 0 && e > -10) return a * kPow10[-e];
  return static_cast<float>(static_cast<double>(a) / kTen[e]);
}

// zpowrz for a finite a > 0, as normalise takes it from the first exponent.
void decompose(float a, float& mantissa, int& exponent) {
  const int e = first_exponent(a);
  into_range(scale_down_fast(a, e), e, mantissa, exponent);
}

// half_unit(d) for the decimal counts of free format, 0 .. 10.
struct HalfUnits {
  float h[11];
  HalfUnits() {
    for (int d = 0; d <= 10; ++d) h[d] = half_unit(d);
  }
  float of(int d) const { return d >= 0 && d <= 10 ? h[d] : half_unit(d); }
};
const HalfUnits kHalf;

// 1, 0.1, 0.01, ... as zrrepz forms them, one multiplication at a time.
struct SignificanceSteps {
  float s[8];
  SignificanceSteps() {
    float v = 1.0f;
    for (float& x : s) {
      x = v;
      v *= 0.1f;
    }
  }
};
const SignificanceSteps kSteps;

// Bit k set when the k-th step of zrrepz's loop finds mz close: the
// quotient q = trunc(mz / s + 0.5) with s = kSteps.s[k], and |mz - q * s| at
// most tolerance.  The eight steps are independent, so they are taken four
// at a time where the vector unit has the same single-precision operations.
unsigned close_steps(float mz, float tolerance) {
#if defined(__SSE2__)
  const __m128 m = _mm_set1_ps(mz);
  const __m128 tol = _mm_set1_ps(tolerance);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  unsigned close = 0;
  for (int k = 0; k < 8; k += 4) {
    const __m128 s = _mm_loadu_ps(kSteps.s + k);
    const __m128 q = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_add_ps(_mm_div_ps(m, s), half)));
    const __m128 off = _mm_and_ps(_mm_sub_ps(m, _mm_mul_ps(q, s)), magnitude);
    close |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(off, tol))) << k;
  }
  return close;
#else
  unsigned close = 0;
  for (int k = 0; k < 8; ++k) {
    const float s = kSteps.s[k];
    const float q = static_cast<float>(static_cast<int>(mz / s + 0.5f));
    if (std::fabs(mz - q * s) <= tolerance) close |= 1u << k;
  }
  return close;
#endif
}

// A field being built: columns from 0, blank where nothing was put (and
// blank beyond its length, so that it can be copied whole).
struct Field {
  static constexpr int kSize = 48;
  char text[kSize];
  int len = 0;
  Field() { std::memset(text, ' ', sizeof text); }
  void put(char c) { text[len++] = c; }
  void pad_to(int col) {
    if (len < col) len = col;
  }
  // The magnitude digits of i, "-" first when negative, right-justified.
  void put_int_right(unsigned i, bool negative, int width) {
    const int sign = negative ? 1 : 0;
    if (i < 10) {
      if (width > 1 + sign) pad_to(len + width - 1 - sign);
      if (negative) put('-');
      put(static_cast<char>('0' + i));
      return;
    }
    char digits[12];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + i % 10);
      i /= 10;
    } while (i != 0);
    const int size = n + sign;
    if (width > size) pad_to(len + width - size);
    if (negative) put('-');
    while (n > 0) put(digits[--n]);
  }
};

// encf00 for the widths of free format, where the integer part is below
// 2^30 and at most 10 decimals are asked: value in w columns with d decimals.
void fixed_field(Field& f, float value, int w, int d) {
  const bool negative = value < 0.0f;
  const float r = std::fabs(value) + kHalf.of(d);
  const int i = static_cast<int>(r);
  if (!(i == 0 && value > 0.0f && w <= d + 1)) {
    f.put_int_right(static_cast<unsigned>(i), negative, d > 0 ? w - d - 1 : w);
  }
  if (d <= 0) return;
  f.put('.');
  const int point = f.len;
  if (value == 0.0f) {
    f.put('0');
  } else {
    // The decimals of the fraction, as encf00 takes them, up to the 7th
    // significant digit.  frac stays in [0, 1) and 10 * frac rounds below
    // 10 (the float below 1 times 10 is nearer to the float below 10 than to
    // 10), so each digit is 0 .. 9.  r is below 2^30, so i is its integer
    // part exactly.
    float frac = r - static_cast<float>(i);
    auto next_digit = [&frac] {
      const float t = 10.0f * frac;
      const int digit = static_cast<int>(t);
      frac = t - static_cast<float>(digit);
      return digit;
    };
    // The digits go through a local pointer: a store through the field's
    // chars could otherwise alias its length.
    char* out = f.text + f.len;
    int significant = i == 0 ? 0 : digit_count(i);
    int k = 0;
    if (significant == 0) {
      // Zeros up to the first significant digit.
      while (k < d) {
        const int digit = next_digit();
        *out++ = static_cast<char>('0' + digit);
        ++k;
        if (digit != 0) {
          significant = 1;
          break;
        }
      }
    }
    for (const int end = std::min(d, k + 7 - significant); k < end; ++k) {
      *out++ = static_cast<char>('0' + next_digit());
    }
    f.len = static_cast<int>(out - f.text);
  }
  f.pad_to(point + d);
}

// The free-format field of a finite value of magnitude at most 1e38 (the
// separating blank not included); false when the general routines must
// write it.
bool free_field(Field& f, float value) {
  const float a = std::fabs(value);
  float m = 0.0f;
  int p = 0;
  if (a != 0.0f) decompose(a, m, p);

  // zrrepz.
  constexpr float eps = 5.0f * 1.2e-7f;
  float mz = m;
  int pz = p;
  if (mz >= 10.0f * (1.0f - eps)) {
    ++pz;
    mz = 1.0f;
  }
  const int nint = std::max(pz + 1, 0);
  // The loop of zrrepz with its quotients taken side by side (each the same
  // single-precision operations): nsig is the first step that is close.
  // The quotients stay below 1e9, so the conversion to int truncates.
  const unsigned close = close_steps(mz, eps * mz);
  if (close == 0) return false;  // not reached for a float mantissa
  const int nsig = std::countr_zero(close) + 1;
  const int ndec = nsig - pz - 1;

  // rdtfmt for one value and no width.
  const int neg = value < 0.0f ? 1 : 0;
  const int big = (a >= 1e10f || (a > 0.0f && a <= 1e-10f)) ? 1 : 0;
  const int below = a < 1.0f ? 1 : 0;
  const int dec = std::max(ndec, 0);
  const int fixed_width = std::max(1, nint) + neg + dec + 1;
  const int exp_width = (nsig > 1 ? nsig + 1 : nsig) + 2 + neg + below + big;

  if (!(fixed_width > exp_width && fixed_width - neg >= 8)) {
    // Fixed notation is chosen here for at most 13 columns, so the integer
    // part is below 10^9 and there are at most 10 decimals (r >= 5e-11).
    if (fixed_width > 13) return false;
    // A whole number in its own width needs no column for a point.
    fixed_field(f, value, dec == 0 && value != 0.0f ? fixed_width - 1 : fixed_width, dec);
    return true;
  }

  // ence00 with the decomposition above (the mantissa takes the sign).
  const int d = nsig - 1;
  if (m + kHalf.of(d) >= 10.0f) {
    m /= 10.0f;
    ++p;
  }
  fixed_field(f, negative_of(value, m), exp_width - 4, d);
  while (f.len > 0 && f.text[f.len - 1] == ' ') --f.len;
  f.put('e');
  if (p < 0) {
    f.put('-');
  }
  f.put_int_right(static_cast<unsigned>(p < 0 ? -p : p), false, 0);
  f.pad_to(exp_width);
  return true;
}

}  // namespace

void encr00(float value, int width, int decimals, int notation) {
  if (width == kFreeFormat && notation == kFreeFormat && std::isfinite(value) &&
      std::fabs(value) <= kLargestWritten) {
    Field f;
    if (free_field(f, value)) {
      if (encbfl < kLineColumns) ++encbfl;  // the separating blank
      if (kLineColumns - encbfl >= Field::kSize) {
        // The whole buffer in one fixed-size copy: what lies past the
        // field's length is blank, as the line is there.
        std::memcpy(encbfc + encbfl, f.text, Field::kSize);
        encbfl += f.len;
      } else {
        linecol::put_block(f.text, f.len);
      }
      return;
    }
  }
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
