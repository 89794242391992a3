#include "regis/device.h"

#include "graphics/graphics.h"
#include "graphics/units.h"
#include "regis/image.h"
#include "regis/regis.h"

namespace vx {

namespace {
RegisDevice the_terminal;
}  // namespace

Device& regis_device() { return the_terminal; }

void RegisDevice::seek(DevicePoint p) { zseekz(rnd(p.x), rnd(p.y)); }
void RegisDevice::line(DevicePoint p) { zlinez(rnd(p.x), rnd(p.y)); }
void RegisDevice::character(char c, float angle) { zptchz(c, angle); }
void RegisDevice::flush() { zflshz(); }

void RegisDevice::lines(const PathView& path) { zlinsz(path.x, path.y, path.n); }
void RegisDevice::segments(const SegmentsView& s) { zsegsz(s.x1, s.y1, s.x2, s.y2, s.n); }
void RegisDevice::points(const PathView& path) { zpntsz(path.x, path.y, path.n); }
void RegisDevice::polygon(const PathView& path) { zpolyz(path.x, path.y, path.n); }
void RegisDevice::text(const TextView& t) { ztextz(t.x, t.y, t.text, t.n, t.adj); }
void RegisDevice::image(const ImageView& m) {
  zimagz(m.x, m.y, m.z, m.nx, m.ny, m.nz, m.zlow, m.zhigh, m.missing);
}
void RegisDevice::brush(BrushEntry& entry, int mode) { zbrshz(entry, mode); }
void RegisDevice::spin(SpinEntry& entry, int mode) { zspinz(entry, mode); }

void RegisDevice::new_frame() { zejecz(); }
void RegisDevice::wrap_up() { zwrapz(); }
bool RegisDevice::newly_exposed() { return vx::newly_exposed() != 0; }
void RegisDevice::dim() { dim_display(); }
void RegisDevice::undim() { undim_display(); }

}  // namespace vx
