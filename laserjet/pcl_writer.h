// PCL command framing: the few printer commands the LaserJet back-end sends,
// written to one open stream.  Write errors are not reported; a failed write
// only sets a sticky flag.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace vx {

class PclWriter {
 public:
  PclWriter() = default;
  ~PclWriter() { close(); }
  PclWriter(const PclWriter&) = delete;
  PclWriter& operator=(const PclWriter&) = delete;

  // Take over an open descriptor (opened for appending); false if it cannot be wrapped.
  bool adopt(int fd);
  bool is_open() const { return fp_ != nullptr; }
  bool failed() const { return failed_; }
  void flush();
  void close();

  void reset();                        // printer reset
  void page_size(int code);            // PCL page size code
  void orientation(int landscape);     // orientation, top margin 0
  void clear_margins();                // clear horizontal margins
  void resolution(int dpi);            // raster resolution
  void cursor(int x, int y);           // cursor position, PCL units
  // One raster row at (x, y): cursor, start raster, transfer, end raster.
  void raster_row(int x, int y, std::span<const std::uint8_t> bytes);
  // Rectangle of width w and height h at the cursor with a fill pattern.
  void rect_fill(int w, int h, int shading, int pattern);

 private:
  [[gnu::format(printf, 2, 3)]] void print(const char* fmt, ...);
  void put(const void* data, std::size_t n);

  std::FILE* fp_ = nullptr;
  bool failed_ = false;
};

}  // namespace vx
