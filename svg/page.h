// The SVG back-end's state and the page writer: one file a page, its
// groups (the page transform, the clip, the stroke style) and the pen that
// writes path data in raster units.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "printer/output_file.h"
#include "printer/page_frame.h"
#include "printer/style.h"

namespace vx {

// A point in raster units of the figure.
using SvgPoint = RasterSpot;

// How strokes look: what the open style group says.
struct StrokeStyle {
  Rgb colour;
  double width = 0;                  // raster units
  std::span<const double> dashes;    // inches, from the page style's table
  bool operator==(const StrokeStyle& o) const {
    return colour == o.colour && width == o.width && dashes.data() == o.dashes.data() &&
           dashes.size() == o.dashes.size();
  }
};

// The path being written: its element is open while elements counts steps.
struct SvgPen {
  SvgPoint at;          // the current point
  bool known = false;   // the current point is on the page (a path is open)
  bool moved = false;   // the last step was a move
  int elements = 0;     // steps since the path element began
  char command = 0;     // the path command the next pair continues
  bool fill = false;    // the open path is filled rather than stroked
};

struct SvgState {
  OutputFile out;
  std::string file;        // the page's file
  bool open = false;       // a page is being written
  bool drawn = false;      // a request has drawn on it: its background is there
  PageFrame frame;
  PageStyle style;
  int path_limit = 0;      // steps a stroked path holds before it is cut
  // The groups open inside the page's.
  bool clip_open = false;
  ClipSettings clip;
  int clips = 0;           // clip paths defined so far
  bool style_open = false;
  StrokeStyle stroke;
  SvgPen pen;
  std::string text;        // one element's text, built before it is written
};

// The page writer.  Each takes the state of the device it draws for.
namespace svg {

// Begin the page of a printgraph: its frame, style and file.  False after
// reporting when there is no page.
bool begin(SvgState& s, std::span<const float> block);
// End the page and its file (reporting it made, or its failure).
void finish(SvgState& s);
// Close and report a page left incomplete.
void abandon(SvgState& s);

// Before a request draws: the clip and stroke style of the current
// parameters, in groups of their own when they changed.
void prepare(SvgState& s);

// Raster units of a device point, as the PostScript page body rounds it.
SvgPoint raster_of(const SvgState& s, float xd, float yd);

// The pen.  move and line take device units; a line to where the pen
// stands, or a move there, adds nothing.  end_path closes the open path
// element.
void move(SvgState& s, float xd, float yd);
void line(SvgState& s, float xd, float yd);
void end_path(SvgState& s);
// A path of points in user units: stroked, or filled when fill is set.
void path(SvgState& s, std::span<const float> x, std::span<const float> y, int n, bool fill);

// Writes bytes to the page.
void put(SvgState& s, std::string_view bytes);

}  // namespace svg

}  // namespace vx
