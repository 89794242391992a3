// Text: strings placed one device character at a time, each character cell
// centred on its spot along the string direction.  zcposz gives the advance
// of one character, zcsizz keeps the character-size elements current.
#include <cmath>

#include "core/bgrp.h"
#include "core/transform.h"
#include "graphics/bounds.h"
#include "graphics/draw.h"
#include "graphics/reports.h"
#include "graphics/units.h"
#include "runtime/encode.h"

namespace vx {

// Takes angles in degrees and cell sizes in inches from the parameter block. cx and cy receive
// user units per inch along the string direction, size the advance in inches, and dx and dy the
// advance in user units. rot is 1 once the two angles differ by more than 0.01 radian.
void zcposz(float& dx, float& dy, float& size, float& cx, float& cy, int& rot) {
  const float theta = bgrp(bg_string_angle) * kRadiansPerDegree;
  cx = std::cos(theta) / bgrp(bg_x_inches_per_unit);
  cy = std::sin(theta) / bgrp(bg_y_inches_per_unit);
  const float width = bgrp(bg_char_width_in);
  const float height = bgrp(bg_char_height_in);
  const float d = std::fabs(bgrp(bg_string_angle) - bgrp(bg_char_angle)) * kRadiansPerDegree;
  if (d > 0.01f) {
    // The string's direction line through a cell turned by d leaves it
    // through whichever pair of sides it meets first.
    rot = 1;
    // The comparison is cross-multiplied, so with positive cell sizes the quotient taken has no
    // zero divisor. A cell 0.1 wide and 0.2 high gives about 0.141 at 45 degrees and 0.2 at 90.
    const float c = std::fabs(std::cos(d));
    const float s = std::fabs(std::sin(d));
    size = width * s < height * c ? width / c : height / s;
  } else {
    rot = 0;
    size = width;
  }
  dx = size * cx;
  dy = size * cy;
}

void zcsizz() {
  const float c = bgrp(bg_char_angle) * kRadiansPerDegree;
  const float w = bgrp(bg_char_width_in);
  const float h = bgrp(bg_char_height_in);
  const float cc = std::cos(c);
  const float sc = std::sin(c);
  bgrp(bg_char_box_x) = (w * cc + h * sc) / bgrp(bg_x_inches_per_unit);
  bgrp(bg_char_box_y) = (w * sc + h * cc) / bgrp(bg_y_inches_per_unit);
  const float m = larger(w, h);
  bgrp(bg_char_max_x) = m / bgrp(bg_x_inches_per_unit);
  bgrp(bg_char_max_y) = m / bgrp(bg_y_inches_per_unit);
  const float fig_w = (bgrp(bg_fig_x2) - bgrp(bg_fig_x1)) * bgrp(bg_dev_width_in);
  const float fig_h = (bgrp(bg_fig_y2) - bgrp(bg_fig_y1)) * bgrp(bg_dev_height_in);
  // The larger character side over the shorter figure side, both in inches: 0.1 in a figure of 5
  // by 4 gives 0.025.
  bgrp(bg_char_fraction) = m / smaller(fig_w, fig_h);
}

void set_text_end(float x, float y, int n, float adj, Precision precision) {
  float dx, dy, size, cx, cy;
  int rot;
  zcposz(dx, dy, size, cx, cy, rot);
  if (precision == Precision::Wide) {
    // The same formula as below, kept in double until the result is stored; a change to one branch
    // belongs in the other too.
    const double along = static_cast<double>(adj) * n * size - size / 2.0;
    const double x1 = x - along * cx, y1 = y - along * cy;
    bgrp(bg_text_end_x) = static_cast<float>(x1 + n * static_cast<double>(dx) - dx / 2.0);
    bgrp(bg_text_end_y) = static_cast<float>(y1 + n * static_cast<double>(dy) - dy / 2.0);
    return;
  }
  // Distance in inches from the first character's centre forward to the given point. With adj 0.5,
  // n 4 and size 0.1 it is 0.15, and the end lies 0.35 beyond that centre, so 0.2 past the point.
  const float along = size * (adj * static_cast<float>(n) - 0.5f);
  const float x1 = x - along * cx, y1 = y - along * cy;
  bgrp(bg_text_end_x) = x1 + static_cast<float>(n) * dx - 0.5f * dx;
  bgrp(bg_text_end_y) = y1 + static_cast<float>(n) * dy - 0.5f * dy;
}

void place_text(Device& dev, const TextView& t) {
  const DevicePolicy policy = dev.policy();
  const float x = t.x, y = t.y, adj = t.adj;
  const char* text = t.text;
  const int n = t.n;
  const float mx = (0.5f - bgrp(bg_char_ref_x)) * bgrp(bg_char_width_dev);
  const float my = (0.5f - bgrp(bg_char_ref_y)) * bgrp(bg_char_height_dev);
  const ReferenceBounds bounds = reference_bounds(mx, my);

  // This returns before set_text_end, so an empty string leaves the recorded text end as it was.
  if (n < 1) {
    dev.flush();
    if (policy.reports) zerrpz("ztextz", "Number of characters not positive");
    return;
  }

  float dx, dy, size, cx, cy;
  int rot;
  zcposz(dx, dy, size, cx, cy, rot);

  // Centre of the first character, and the end of the string.
  const float along = size * (adj * static_cast<float>(n) - 0.5f);
  const float x1 = x - along * cx;
  float y1 = y - along * cy;
  set_text_end(x, y, n, adj, policy.precision);

  const float e = bgrp(bg_cex);
  const DevicePoint o = cell_reference_offset();
  const float dxo = o.x, dyo = o.y;

  const DeviceMap map{.precision = policy.precision};
  const float ref_x = map.x(x1) - dxo;
  float ref_y = map.y(y1) - dyo;
  const float ddx = dx * bgrp(bg_x_scale);
  float ddy = dy * bgrp(bg_y_scale);

  // A vertical string on a device that cannot turn characters: upright
  // characters stacked one expanded cell apart, read from the top.
  if (std::fabs(static_cast<float>(n) * ddx) < 1.0f && bgrp(bg_can_rotate_text) <= 0.0f) {
    const float cell = std::fabs(bgrp(bg_char_height_dev) * e);
    ddy = cy >= 0.0f ? -cell : cell;
    // With adj 0 and n 4 the first centre is offset from y by 3.5 character heights times cy,
    // while ddy has the opposite sign to cy.
    y1 = y + ((1.0f - adj) * static_cast<float>(n) - 0.5f) * bgrp(bg_char_height_in) * cy;
    ref_y = map.y(y1) - bgrp(bg_char_height_dev) * e * (0.5f - bgrp(bg_char_ref_y));
  }

  bool reported = false;
  for (int k = 0; k < n; ++k) {
    const float step = static_cast<float>(k);
    // Computed from the start for each character, so rounding errors do not add up along a long
    // string.
    const DevicePoint p{ref_x + step * ddx, ref_y + step * ddy};
    // Characters outside the bounds are skipped one by one and later ones inside are still drawn;
    // at most one message is written per string.
    if (!policy.clips || bounds.contain(rnd(p.x), rnd(p.y))) {
      dev.seek(p);
      dev.character(text[k], bgrp(bg_char_angle));
    } else if (!reported && policy.reports) {
      reported = true;
      dev.flush();
      ztobdz(text, n, x1 + step * bgrp(bg_char_box_x), y1 + step * bgrp(bg_char_box_y));
    }
  }
  dev.flush();
}

void ztobdz(const char* text, int n, float x, float y) {
  if (messages_suppressed()) return;
  encoder_reset();
  append_text("Text string: ");
  encs00(text, n, 0);
  // The text goes out in this call and the coordinates in a second one.
  prtfil(kReportUnit);
  append_text(" out of bounds at X=");
  enc_real(x);
  append_text(" Y=");
  enc_real(y);
  prtfil(kReportUnit);
}

}  // namespace vx
