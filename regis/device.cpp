#include "regis/device.h"

#include "regis/regis.h"

namespace vx {

namespace {
RegisDevice terminal_device;
}  // namespace

void RegisDevice::seek(int ix, int iy) { zseekz(ix, iy); }
void RegisDevice::line(int ix, int iy) { zlinez(ix, iy); }
void RegisDevice::flush() { zflshz(); }
void RegisDevice::polygon(std::span<const float> x, std::span<const float> y, int n) {
  zpolyz(x, y, n);
}
void RegisDevice::character(char ch, float angle) { zptchz(ch, angle); }
void RegisDevice::eject() { zejecz(); }
void RegisDevice::wrap() { zwrapz(); }

RegisDevice& regis_device() { return terminal_device; }

}  // namespace vx
