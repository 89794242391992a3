// The terminal as a Device: each operation is the ReGIS primitive of the
// same role.
#pragma once

#include "core/device.h"

namespace vx {

class RegisDevice final : public Device {
 public:
  void seek(int ix, int iy) override;
  void line(int ix, int iy) override;
  void flush() override;
  void polygon(std::span<const float> x, std::span<const float> y, int n) override;
  void character(char ch, float angle) override;
  void eject() override;
  void wrap() override;
};

// The one terminal device of the driver.
RegisDevice& regis_device();

}  // namespace vx
