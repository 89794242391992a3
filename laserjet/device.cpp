/*
 * Forwards the device interface to the LaserJet back-end, whose state lives inside the one page
 * object held here. Polylines, segments and points go through shared graphics routines that are
 * handed this device; the other calls go straight to back-end functions.
 */
#include "laserjet/device.h"

#include "graphics/draw.h"
#include "laserjet/laserjet.h"
#include "laserjet/raster.h"
#include "laserjet/stroke_font.h"

namespace vx {

namespace {
LaserJetDevice the_page;
}  // namespace

// Bound at constant initialization, so other static initializers can already use it;
// hplj_discard_job rebuilds the state in the same storage, which keeps this reference valid.
constinit LaserJetState& lj = the_page.state();

Device& laserjet_device() { return the_page; }

void LaserJetDevice::seek(DevicePoint p) { hplj_zseekz(p.x, p.y); }
void LaserJetDevice::line(DevicePoint p) { hplj_zlinez(p.x, p.y); }
void LaserJetDevice::character(char c, float angle) { hplj_zptchz(c, angle); }
void LaserJetDevice::flush() { hplj_zflshz(); }

void LaserJetDevice::lines(const PathView& path) { draw_polyline(*this, path); }
void LaserJetDevice::segments(const SegmentsView& s) { draw_segments(*this, s); }
void LaserJetDevice::points(const PathView& path) { mark_points(*this, path, lj_symbol_style()); }
void LaserJetDevice::polygon(const PathView& path) { hplj_zpolyz(path.x, path.y, path.n); }
void LaserJetDevice::text(const TextView& t) { hplj_ztextz(t.x, t.y, t.text, t.n, t.adj); }
void LaserJetDevice::image(const ImageView& image) { hplj_zimagz(image); }

// Any nonzero result of hplj_init, even a negative one, becomes true.
bool LaserJetDevice::begin_page(std::span<const float> block) { return hplj_init(block) != 0; }

void LaserJetDevice::abandon() { hplj_abandon(); }

void LaserJetDevice::wrap_up() { hplj_zwrapz(); }

}  // namespace vx
