#include "core/device.h"

#include <cstdio>

#include "core/bgrp.h"
#include "core/diag.h"
#include "core/saved_params.h"

namespace vx {

namespace {

// The refusal "<lead> <medium><tail>" when the device names its medium; the
// text is cut to the buffer, far longer than any medium.
template <class Say>
void refuse(const Device& dev, const char* lead, const char* tail, Say say) {
  const std::string_view medium = dev.medium();
  if (medium.empty()) return;
  char text[160];
  std::snprintf(text, sizeof text, "%s %.*s%s", lead, static_cast<int>(medium.size()),
                medium.data(), tail);
  say(text);
}

}  // namespace

void Device::character(char, float) {}

void Device::image(const ImageView&) {}

void Device::brush(BrushEntry&, int) {
  refuse(*this, "Cannot draw brushing display", ".", [](const char* t) { dmstat(t); });
}

void Device::spin(SpinEntry&, int) {
  refuse(*this, "cannot draw spinning display", " yet\n", [](const char* t) { write_stderr(t); });
}

void Device::change_parameters(std::span<const float> pairs, int n) { amdiff(pairs, n); }

bool Device::begin_page(std::span<const float> block) {
  load_block(block, static_cast<int>(block.size()));
  return true;
}

}  // namespace vx
