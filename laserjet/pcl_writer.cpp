// PCL command framing.
#include "laserjet/pcl_writer.h"

#include <unistd.h>

#include <cstdarg>

namespace vx {

bool PclWriter::adopt(int fd) {
  close();
  fp_ = ::fdopen(fd, "a");
  if (fp_ == nullptr) {
    ::close(fd);
    return false;
  }
  failed_ = false;
  return true;
}

void PclWriter::flush() {
  if (fp_ != nullptr && std::fflush(fp_) != 0) failed_ = true;
}

void PclWriter::close() {
  if (fp_ == nullptr) return;
  if (std::fclose(fp_) != 0) failed_ = true;
  fp_ = nullptr;
}

void PclWriter::print(const char* fmt, ...) {
  if (fp_ == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  if (std::vfprintf(fp_, fmt, ap) < 0) failed_ = true;
  va_end(ap);
}

void PclWriter::put(const void* data, std::size_t n) {
  if (fp_ == nullptr || n == 0) return;
  if (std::fwrite(data, 1, n, fp_) != n) failed_ = true;
}

void PclWriter::reset() { print("\033E"); }
void PclWriter::page_size(int code) { print("\033&l%dA", code); }
void PclWriter::orientation(int landscape) { print("\033&l%do0E", landscape); }
void PclWriter::clear_margins() { print("\0339"); }
void PclWriter::resolution(int dpi) { print("\033*t%dR", dpi); }
void PclWriter::cursor(int x, int y) { print("\033*p%dx%dY", x, y); }

void PclWriter::raster_row(int x, int y, std::span<const std::uint8_t> bytes) {
  print("\033*p%dx%dY\033*r1A\033*b%dW", x, y, static_cast<int>(bytes.size()));
  put(bytes.data(), bytes.size());
  print("\033*rB");
}

void PclWriter::rect_fill(int w, int h, int shading, int pattern) {
  print("\033*c%da%db%dg%dP", w, h, shading, pattern);
}

}  // namespace vx
