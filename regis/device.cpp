/*
 * Connects one static terminal object to both ways of drawing on it: virtual calls on the device
 * and free functions such as zlinsz. Lines, segments, points and text go to shared algorithms that
 * are handed the object and draw through it, while polygons, images and frame control go straight
 * to the terminal's own routines.
 */
#include "regis/device.h"

#include "graphics/draw.h"
#include "regis/image.h"

namespace vx {

namespace {
RegisDevice the_terminal;
}  // namespace

// constinit demands a constant expression, so both names are already bound to the device's state
// when dynamic initialisers in other sources run.
constinit TerminalState& terminal_state = the_terminal.state();
constinit Vt125Common& vt125com = the_terminal.state().vt125com;

RegisDevice& regis_device() { return the_terminal; }

void RegisDevice::lines(const PathView& path) { draw_polyline(*this, path); }
void RegisDevice::segments(const SegmentsView& s) { draw_segments(*this, s); }
void RegisDevice::points(const PathView& path) { mark_points(*this, path); }
void RegisDevice::polygon(const PathView& path) { zpolyz(path.x, path.y, path.n); }
void RegisDevice::text(const TextView& t) { place_text(*this, t); }
void RegisDevice::image(const ImageView& image) { zimagz(image); }
void RegisDevice::brush(BrushEntry& entry, int mode) { zbrshz(entry, mode); }
void RegisDevice::spin(SpinEntry& entry, int mode) { zspinz(entry, mode); }

void RegisDevice::new_frame() { zejecz(); }
void RegisDevice::wrap_up() { zwrapz(); }
// The vx:: is needed: unqualified, the name would find this member and recurse without end.
bool RegisDevice::newly_exposed() { return vx::newly_exposed() != 0; }
void RegisDevice::dim() { dim_display(); }
void RegisDevice::undim() { undim_display(); }

// The library's terminal entry points.
void zlinsz(std::span<const float> x, std::span<const float> y, int n) {
  draw_polyline(the_terminal, {x, y, n});
}

void zsegsz(std::span<const float> x0, std::span<const float> y0, std::span<const float> x1,
            std::span<const float> y1, int n) {
  draw_segments(the_terminal, {x0, y0, x1, y1, n});
}

void zpntsz(std::span<const float> x, std::span<const float> y, int n) {
  mark_points(the_terminal, {x, y, n});
}

void ztextz(float x, float y, const char* text, int n, float adj) {
  place_text(the_terminal, {x, y, text, n, adj});
}

void dmarkz(std::span<const float> x, std::span<const float> y, int n, int s) {
  mark_symbols(the_terminal, {x, y, n}, s, {default_symbol_size(), true});
}

}  // namespace vx
