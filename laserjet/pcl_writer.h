// PCL command framing: the few printer commands the LaserJet back-end sends,
// written to one output file, whose sticky error is read when it is closed.
#pragma once

#include <cstdint>
#include <span>

#include "printer/output_file.h"

namespace vx {

class PclWriter {
 public:
  OutputFile& file() { return file_; }
  bool is_open() const { return file_.is_open(); }
  void flush() { file_.flush(); }
  // Close; false after "Error writing ..." when a byte did not reach the file.
  bool close() { return close_output(file_); }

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
  OutputFile file_;
};

}  // namespace vx
