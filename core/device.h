// The device contract shared by the terminal and the printer back-ends:
// move, draw, flush, polygon, character, new frame and wrap-up.
#pragma once

#include <span>

namespace vx {

class Device {
 public:
  virtual ~Device() = default;
  virtual void seek(int ix, int iy) = 0;
  virtual void line(int ix, int iy) = 0;
  virtual void flush() = 0;
  virtual void polygon(std::span<const float> x, std::span<const float> y, int n) = 0;
  virtual void character(char ch, float angle) = 0;
  virtual void eject() = 0;
  virtual void wrap() = 0;
};

// A device that honours the contract and draws nothing.
class NullDevice final : public Device {
 public:
  void seek(int, int) override {}
  void line(int, int) override {}
  void flush() override {}
  void polygon(std::span<const float>, std::span<const float>, int) override {}
  void character(char, float) override {}
  void eject() override {}
  void wrap() override {}
};

}  // namespace vx
