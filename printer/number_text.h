// Numbers as the text of a page description: integers, and reals with at
// most four decimals (far finer than a raster unit or a colour level),
// written with digits only, whatever the locale.
#pragma once

#include <string>

namespace vx {

void append_integer(std::string& out, long long v);

// Rounded half away from zero, trailing zeros dropped, "-0" written "0"; a
// value that is not finite is written 0, one beyond kLargestDecimal is held
// there (no page needs more, and neither format takes exponents alike).
void append_decimal(std::string& out, double v);
inline constexpr double kLargestDecimal = 9e14;

}  // namespace vx
