/*
 * Passes the device calls on to the svg functions, which work on the state held by one static
 * object. begin_page starts a page, the drawing calls add to it, and wrap_up or abandon ends it.
 * Helpers given the device instead of the state draw through the methods here.
 */
#include "svg/device.h"

#include <algorithm>
#include <cmath>

#include "graphics/draw.h"
#include "svg/image.h"
#include "svg/marks.h"

namespace vx {

namespace {
SvgDevice the_page;
}  // namespace

Device& svg_device() { return the_page; }

// Requests draw only on an open page: a request outside a printgraph's
// page (none begun, or its file refused) draws nothing.
void SvgDevice::seek(DevicePoint p) {
  if (state().open) svg::move(state(), p.x, p.y);
}
void SvgDevice::line(DevicePoint p) {
  if (state().open) svg::line(state(), p.x, p.y);
}
void SvgDevice::flush() {
  if (state().open) svg::end_path(state());
}

void SvgDevice::lines(const PathView& path) {
  if (!state().open) return;
  svg::prepare(state());
  svg::path(state(), path.x, path.y, path.n, false);
}

void SvgDevice::segments(const SegmentsView& s) {
  if (!state().open) return;
  svg::prepare(state());
  draw_segments(*this, s);
}

void SvgDevice::points(const PathView& path) {
  if (!state().open) return;
  const float p = bgrp(bg_plot_char);
  // NaN is caught first because it would pass through clamp, and converting it to int is
  // undefined. The clamp keeps other values within int: 65.7 gives 65, -8 gives -1.
  const int c = std::isnan(p) ? -1 : static_cast<int>(std::clamp(p, -1.0f, 1e6f));
  if (c < 32) {
    svg::prepare(state());
    mark_symbols(*this, path, c, {default_symbol_size(), false});
    return;
  }
  svg::mark_with_character(state(), path);
}

void SvgDevice::polygon(const PathView& path) {
  if (!state().open) return;
  svg::prepare(state());
  svg::path(state(), path.x, path.y, path.n, true);
}

void SvgDevice::text(const TextView& t) {
  if (state().open) svg::text(state(), t);
}

void SvgDevice::image(const ImageView& m) {
  if (state().open) svg::image(state(), m);
}

bool SvgDevice::begin_page(std::span<const float> block) { return svg::begin(state(), block); }

// Unlike the drawing calls, wrap_up and abandon are passed on without a test of open.
void SvgDevice::wrap_up() { svg::finish(state()); }

void SvgDevice::abandon() { svg::abandon(state()); }

}  // namespace vx
