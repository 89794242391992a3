// The page content: beginning and ending a page, the graphics state written
// lazily (a parameter reaches the content when a request draws after it
// changed), and raster units.
#pragma once

#include <string_view>

#include "core/transform.h"
#include "core/truncate.h"

#include "pdf/state.h"

namespace vx {

// Where device point (xd, yd) lies in raster units of the figure.
inline RasterSpot pdf_raster_of(const PageFrame& f, float xd, float yd) { return raster_scale(f)(xd, yd); }

// User points to raster units: the block's transform (in double) read once
// for a run of points, then the frame's.
struct RasterMap {
  Transform t = Transform::current();
  const PageFrame& frame;
  RasterSpot operator()(float x, float y) const {
    return pdf_raster_of(frame, t.wide_x(x), t.wide_y(y));
  }
};

// Path steps of a long run of points, formatted into a buffer of its own
// and handed to the page's content a piece at a time.
class StepWriter {
 public:
  explicit StepWriter(PdfPage& page) : page_(page) {}
  ~StepWriter() { flush(); }
  StepWriter(const StepWriter&) = delete;
  StepWriter& operator=(const StepWriter&) = delete;
  // "x y op\n".
  void step(RasterSpot p, char op) {
    if (used_ > sizeof buffer_ - kLongestStep) flush();
    char* at = buffer_ + used_;
    at = put(at, p.x);
    *at++ = ' ';
    at = put(at, p.y);
    *at++ = ' ';
    *at++ = op;
    *at++ = '\n';
    used_ = static_cast<std::size_t>(at - buffer_);
  }
  void text(std::string_view t);
  void flush();

 private:
  static constexpr std::size_t kLongestStep = 2 * 21 + 3;
  static char* put(char* at, long v);
  PdfPage& page_;
  char buffer_[16384];
  std::size_t used_ = 0;
};

// A request draws: its page is begun when none is, and the parameters that
// changed since the last request are written (ending an open path first).
void pdf_begin_request(PdfState& s);
// Bytes of the page's content.
void pdf_content(PdfPage& page, std::string_view bytes);
// Stroke the open path, if any.
void pdf_end_path(PdfState& s);
// The page's content stream and page object.
void pdf_end_page(PdfState& s);

}  // namespace vx
