#include "postscript/device.h"

#include "graphics/draw.h"
#include "postscript/backend.h"
#include "postscript/postscript.h"

namespace vx {

namespace {
PostScriptDevice the_document;
}  // namespace

constinit PostScriptState& postscript_state = the_document.state();
constinit PsContext& master = the_document.state().master;
constinit PsContext& pgraph = the_document.state().pgraph;
constinit PsBackend& ps = the_document.state().ps;

Device& postscript_device() { return the_document; }

// The pen draws on the current page, which it begins when none is begun yet;
// changed parameters reach the page when a request begins it
// (ps_begin_page), not at every step of the pen.
void PostScriptDevice::seek(DevicePoint p) {
  if (ps_context().page_pending) ps_begin_page();
  ps_pen_move(p.x, p.y);
}
void PostScriptDevice::line(DevicePoint p) {
  if (ps_context().page_pending) ps_begin_page();
  ps_pen_line(p.x, p.y);
}
void PostScriptDevice::flush() { ps_zflshz(); }

void PostScriptDevice::lines(const PathView& path) { ps_zlinsz(path.x, path.y, path.n); }
// Segments begin the page, with the parameters changed since the last
// request, even when none is drawn.
void PostScriptDevice::segments(const SegmentsView& s) {
  ps_begin_page();
  draw_segments(*this, s);
}
void PostScriptDevice::points(const PathView& path) { ps_zpntsz(path.x, path.y, path.n); }
void PostScriptDevice::polygon(const PathView& path) { ps_zpolyz(path.x, path.y, path.n); }
void PostScriptDevice::text(const TextView& t) { ps_ztextz(t.x, t.y, t.text, t.n, t.adj); }

// The image routine corrects its range in place: it works on copies, so the
// caller's record stays as it was.
void PostScriptDevice::image(const ImageView& m) {
  float zlow = m.zlow;
  float zhigh = m.zhigh;
  ps_zimagz(m.x, m.y, m.z, m.nx, m.ny, m.nz, zlow, zhigh, m.missing);
}

bool PostScriptDevice::begin_page(std::span<const float> block) {
  return ps_init(block) != 0;
}

void PostScriptDevice::abandon() { ps_abandon(); }

void PostScriptDevice::wrap_up() { ps_zwrapz(); }

}  // namespace vx
