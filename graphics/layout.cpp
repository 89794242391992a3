// Plot layout and scaling: margins in lines of text and a plot type give the
// plot region (zzpltz); figure region, plot region and user coordinates give
// the user-to-device transform, the clip rectangle and the sizes in inches
// (zscalz).
#include <cstring>

#include "core/bgrp.h"
#include "core/transform.h"
#include "graphics/graphics.h"
#include "graphics/reports.h"
#include "graphics/units.h"

namespace vx {

void zscalz() {
  // This routine's own messages are written even while messages are off.
  const bool quiet = bgrp(bg_message_control) < 0.0f;
  if (quiet) bgrp(bg_message_control) = 0.0f;

  // Ordered comparisons: a NaN extent is let through.
  const float fw = bgrp(bg_fig_x2) - bgrp(bg_fig_x1);
  const float fh = bgrp(bg_fig_y2) - bgrp(bg_fig_y1);
  const float pw = bgrp(bg_plot_x2) - bgrp(bg_plot_x1);
  const float ph = bgrp(bg_plot_y2) - bgrp(bg_plot_y1);
  const float uw = bgrp(bg_user_x2) - bgrp(bg_user_x1);
  const float uh = bgrp(bg_user_y2) - bgrp(bg_user_y1);
  if (fw <= 0.0f || fh <= 0.0f) {
    zerrpz("zscalz", "Invalid figure region -- scaling not done");
  } else if (pw <= 0.0f || ph <= 0.0f) {
    zerrpz("zscalz", "Invalid plotting region -- scaling not done");
  } else if (uw <= 0.0f || uh <= 0.0f) {
    zerrpz("zscalz", "Invalid user co-ordinates -- scaling not done");
  } else {
    bgrp(bg_fig_width_in) = bgrp(bg_dev_width_in) * fw;
    bgrp(bg_plot_width_in) = bgrp(bg_dev_width_in) * fw * pw;
    bgrp(bg_x_inches_per_unit) = bgrp(bg_plot_width_in) / uw;
    bgrp(bg_fig_height_in) = bgrp(bg_dev_height_in) * fh;
    bgrp(bg_plot_height_in) = bgrp(bg_dev_height_in) * fh * ph;
    bgrp(bg_y_inches_per_unit) = bgrp(bg_plot_height_in) / uh;

    const float dw = bgrp(bg_dev_xmax) - bgrp(bg_dev_xmin);
    const float dh = bgrp(bg_dev_ymax) - bgrp(bg_dev_ymin);
    bgrp(bg_x_scale) = pw * fw * dw / uw;
    bgrp(bg_y_scale) = ph * fh * dh / uh;
    bgrp(bg_x_offset) = bgrp(bg_dev_xmin) + (bgrp(bg_plot_x1) * fw + bgrp(bg_fig_x1)) * dw -
                        bgrp(bg_x_scale) * bgrp(bg_user_x1);
    bgrp(bg_y_offset) = bgrp(bg_dev_ymin) + (bgrp(bg_plot_y1) * fh + bgrp(bg_fig_y1)) * dh -
                        bgrp(bg_y_scale) * bgrp(bg_user_y1);

    if (bgrp(bg_clip_to_figure) > 0.5f) {
      bgrp(bg_clip_xmin) = bgrp(bg_dev_xmin) + bgrp(bg_fig_x1) * dw;
      bgrp(bg_clip_xmax) = bgrp(bg_dev_xmin) + bgrp(bg_fig_x2) * dw;
      bgrp(bg_clip_ymin) = bgrp(bg_dev_ymin) + bgrp(bg_fig_y1) * dh;
      bgrp(bg_clip_ymax) = bgrp(bg_dev_ymin) + bgrp(bg_fig_y2) * dh;
    } else {
      const Transform t = Transform::current();
      bgrp(bg_clip_xmin) = t.x(bgrp(bg_user_x1));
      bgrp(bg_clip_xmax) = t.x(bgrp(bg_user_x2));
      bgrp(bg_clip_ymin) = t.y(bgrp(bg_user_y1));
      bgrp(bg_clip_ymax) = t.y(bgrp(bg_user_y2));
    }
    bgrp(bg_scaled) = 3.0f;
    zcsizz();
  }

  if (quiet) bgrp(bg_message_control) = -1.0f;
}

void zzpltz() {
  const char type = static_cast<char>(trunc_to_int(bgrp(bg_plot_type)));
  const float fwi = (bgrp(bg_fig_x2) - bgrp(bg_fig_x1)) * bgrp(bg_dev_width_in);
  const float fhi = (bgrp(bg_fig_y2) - bgrp(bg_fig_y1)) * bgrp(bg_dev_height_in);
  const float left = bgrp(bg_margin_left), right = bgrp(bg_margin_right);
  const float bottom = bgrp(bg_margin_bottom), top = bgrp(bg_margin_top);
  const float aw = fwi - left - right;
  const float ah = fhi - bottom - top;

  float x1, x2, y1, y2;
  if (type == 'd') {
    x1 = bgrp(bg_plot_x1);
    x2 = bgrp(bg_plot_x2);
    y1 = bgrp(bg_plot_y1);
    y2 = bgrp(bg_plot_y2);
  } else {
    float pw = aw, ph = ah;
    // The largest plot of aspect r (width over height) in the room.
    auto fit = [&](float r) {
      if (aw > r * ah) {
        pw = r * ah;
        ph = ah;
      } else {
        pw = aw;
        ph = aw / r;
      }
    };
    if (type == 's') {
      fit(1.0f);
    } else if (type == 'a') {
      fit(bgrp(bg_plot_width_in) / bgrp(bg_plot_height_in));
    } else if (type == 'i') {
      // Larger than the room by more than one device unit.
      if (bgrp(bg_plot_width_in) > aw + bgrp(bg_raster_x_used) ||
          bgrp(bg_plot_height_in) > ah + bgrp(bg_raster_y_used))
        zerrpz("zzpltz", "Plot specified in inches too large");
      pw = smaller(bgrp(bg_plot_width_in), aw);
      ph = smaller(bgrp(bg_plot_height_in), ah);
    }
    // Centred in the room, as fractions of the figure.
    x1 = larger(0.0f, (left + (aw - pw) * 0.5f) / fwi);
    x2 = smaller(1.0f, (fwi - right - (aw - pw) * 0.5f) / fwi);
    y1 = larger(0.0f, (bottom + (ah - ph) * 0.5f) / fhi);
    y2 = smaller(1.0f, (fhi - top - (ah - ph) * 0.5f) / fhi);
  }

  if (x1 >= x2 || !(y1 < y2)) {
    char message[] = "Computed plot of type   does not fit";
    message[22] = type;
    report_error("zzpltz", std::string_view(message, sizeof message - 1));
    x1 = 0.0f;
    x2 = 1.0f;
    y1 = 0.0f;
    y2 = 1.0f;
  }
  bgrp(bg_plot_x1) = x1;
  bgrp(bg_plot_x2) = x2;
  bgrp(bg_plot_y1) = y1;
  bgrp(bg_plot_y2) = y2;
  zscalz();
}

void spmarz(float m1, float m2, float m3, float m4) {
  // One margin line: the larger cell dimension, scaled, at the current
  // character expansion.
  const float line = larger(bgrp(bg_char_width_in), bgrp(bg_char_height_in)) *
                     bgrp(bg_margin_line_scale) / (bgrp(bg_cex) / bgrp(bg_cex_base));
  bgrp(bg_margin_bottom) = larger(0.0f, line * m1);
  bgrp(bg_margin_left) = larger(0.0f, line * m2);
  bgrp(bg_margin_top) = larger(0.0f, line * m3);
  bgrp(bg_margin_right) = larger(0.0f, line * m4);
  zzpltz();
}

void spptyz(const char* type) {
  const char first = type != nullptr ? type[0] : '\0';
  const char chosen = first != '\0' && std::strchr("adis", first) != nullptr ? first : 'm';
  bgrp(bg_plot_type) = static_cast<float>(chosen);
  zzpltz();
}

void mxpltz() { spptyz("m"); }

}  // namespace vx
