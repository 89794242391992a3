// PCL command framing.
#include "laserjet/pcl_writer.h"

#include <string_view>

namespace vx {

void PclWriter::reset() { file_.put("\033E"); }
void PclWriter::page_size(int code) { file_.print("\033&l%dA", code); }
void PclWriter::orientation(int landscape) { file_.print("\033&l%do0E", landscape); }
// An octal escape ends after three digits, so this sends ESC, then the character 9.
void PclWriter::clear_margins() { file_.put("\0339"); }
void PclWriter::resolution(int dpi) { file_.print("\033*t%dR", dpi); }
void PclWriter::cursor(int x, int y) { file_.print("\033*p%dx%dY", x, y); }

void PclWriter::raster_row(int x, int y, std::span<const std::uint8_t> bytes) {
  file_.print("\033*p%dx%dY\033*r1A\033*b%dW", x, y, static_cast<int>(bytes.size()));
  // Sent by length because raster bytes may be zero; the count must equal the W value, or the
  // printer would misread what follows.
  file_.put(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  file_.put("\033*rB");
}

void PclWriter::rect_fill(int w, int h, int shading, int pattern) {
  // Lower-case letters chain the parameters into one sequence, which the capital P ends.
  file_.print("\033*c%da%db%dg%dP", w, h, shading, pattern);
}

}  // namespace vx
