// Drawing primitives: move, vector, one character, polygon and the string
// terminator.  Each sends its whole text in one terminal write.
#include <algorithm>

#include "core/bgrp.h"
#include "core/transform.h"
#include "core/counts.h"
#include "core/diag.h"
#include "regis/regis.h"
#include "regis/sequences.h"
#include "regis/terminal.h"

namespace vx {

namespace {

constexpr int kShadedDevice = -240;

// The move into ReGIS and, when the line type changed, its writing pattern.
void append_seek(TermText& t, int ix, int iy) {
  t.put(seq::kEnterMove).point(ix, iy);
  int lty = 0;
  qrylty(lty);
  if (lty != terminal_state.pen.last_line_type) {
    terminal_state.pen.last_line_type = lty;
    t.put("W(P").num(lty).put(')');
  }
}

// The shading command for fill style k = int(bgrp(10)) - 1; the remainder
// takes the sign of k and a negative one selects no shading.
std::string_view shading_for(long k) {
  switch (k % 6) {
    case 0: return "W(S1)";
    case 1: return "W(S'#')";
    case 2: return "W(S'-')";
    case 3: return "W(S'/')";
    case 4: return "W(S'+')";
    case 5: return "W(S'\\')";
    default: return {};
  }
}

}  // namespace

void zseekz(int ix, int iy) {
  TermText t;
  append_seek(t, ix, iy);
  t.send();
}

void zlinez(int ix, int iy) {
  // The commonest primitive: formatted straight into one write.
  char text[1 + kPointChars];
  text[0] = 'V';
  const char* end = put_point(text + 1, ix, iy);
  term_write(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void zflshz() { term_write(seq::kEnd); }

void zptchz(char ch, float angle) {
  TermText t;
  t.put("T(D0S1D").num(trunc_to_int(angle)).put(')');
  float cex = 1.0f;
  qrycex(cex);
  const bool scaled = cex != 1.0f;
  if (scaled) {
    if (cex > 16.0f) cex = 16.0f;
    if (cex < 0.0f) cex = 0.0f;
    t.put("T(S").num(trunc_to_int(cex)).put(')');
  }
  if (ch == '\'') {
    t.put("T\"'\"");
  } else {
    t.put("T'").put(ch).put('\'');
  }
  if (scaled) t.put("T(S1)");
  t.send();
}

void zpolyz(std::span<const float> x, std::span<const float> y, int n) {
  // A polygon needs a first vertex to move to; a count beyond the arrays
  // stops at their end.
  const int count = count_within(n, {x.size(), y.size()});
  if (count < 1) return;
  std::vector<int> ix = alloc_array<int>(count);
  std::vector<int> iy = alloc_array<int>(count);
  const Transform map = Transform::current();
  for (long i = 0; i < count; ++i) {
    ix[static_cast<std::size_t>(i)] = map.rounded_x(x[static_cast<std::size_t>(i)]);
    iy[static_cast<std::size_t>(i)] = map.rounded_y(y[static_cast<std::size_t>(i)]);
  }

  TermText t;
  append_seek(t, ix[0], iy[0]);
  const bool filled = vt125com.device_code == kShadedDevice;
  if (filled) {
    t.put(shading_for(static_cast<long>(trunc_to_int(bgrp(bg_colour))) - 1));
    t.put("F(");
  }
  t.put("V(B)");
  for (long i = 1; i < count; ++i) {
    t.point(ix[static_cast<std::size_t>(i)], iy[static_cast<std::size_t>(i)]);
  }
  t.put("(E)");
  if (filled) t.put(")W(S0)");
  t.put(seq::kEnd);
  t.send();
}

}  // namespace vx
