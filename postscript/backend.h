// State and internal operations of the PostScript back-end, shared by the
// document writer, the drawing primitives and the image writer.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/bgrp.h"
#include "printer/output_file.h"

namespace vx {

// The definitions a page is drawn with that depend on the printgraph: the
// setup writes them for the document, and a later page whose printgraph
// differs writes its own before it begins.
struct PageDefinitions {
  bool known = false;  // false: not known for this document (an appended old file)
  int landscape = 0;
  std::array<float, 4> region{};
  long rasters = 0;
  float point_size = 0;
  bool operator==(const PageDefinitions&) const = default;
};

// One output document.  The device holds two, master and pgraph, and
// chooses which one its routines write to.
struct PsContext {
  OutputFile stream;  // closed when no document is open
  int started = 0;
  int page_count = 0;
  int page_pending = 0;
  std::string file_name;
  // An appended document is written beside the old one under this name
  // and put in its place only once it is complete, so that the document's
  // name always leads to the old document or the whole new one; empty when
  // the stream writes the document under its own name.
  std::string replacement;
  PageDefinitions defined;  // what the document has defined so far
};

// The pen: what the document's current path and point look like.
struct PsPen {
  int count = 0;      // path elements since the path was last ended
  int moved = 0;      // the last step was a move
  int lost = 1;       // the document's current point is not known
  int relative = 0;   // moves may be written as relative steps (point marking)
};

struct RasterPoint {
  int x = 0;
  int y = 0;
  bool operator==(const RasterPoint&) const = default;
};

// What the back-end remembers between requests besides the two documents.
struct PsBackend {
  int append = 0;                     // the open document extends an old file
  std::array<float, 4> region{};      // x0 y0 x1 y1 in points
  float fig_xminD = 0, fig_yminD = 0, fig_widthD = 0, fig_heightD = 0;
  float fig_widthPS = 0, fig_heightPS = 0;  // figure on the page, raster units
  float point_size = 0;
  PsPen pen;
  RasterPoint current, previous;
  std::array<float, kBgrpSize> current_am{};  // parameters as last written
};

// The document the back-end's routines write to.
enum class PsDocument { Printgraph, PlotFile };

// Everything the PostScript back-end keeps: the two documents (the plot file
// and the printgraph file), the one being written, and the state the two
// share.  The PostScript device owns it (postscript/device.h); the names
// below are the device's members.
struct PostScriptState {
  PsContext master;
  PsContext pgraph;
  PsBackend ps;
  PsDocument document = PsDocument::Printgraph;
};
extern PostScriptState& postscript_state;
extern PsContext& master;
extern PsContext& pgraph;
extern PsBackend& ps;

// The parameters as last written into the document, 1-based like bgrp.
inline float& current_am(int i) { return ps.current_am[static_cast<std::size_t>(i - 1)]; }

// The document requests write to, as the device has chosen it: the
// printgraph's unless the plot file's was chosen.  Every routine works on it
// directly.
inline PsContext& ps_context() {
  return postscript_state.document == PsDocument::PlotFile ? master : pgraph;
}
// Its stream (a closed stream swallows writes).
inline OutputFile& ps_out() { return ps_context().stream; }

// Document writer.
int ps_dsc_level();
void ps_begin_page();
// The page definitions of the current printgraph.
PageDefinitions ps_page_definitions();
void ps_emit_params(int all);
void ps_end_path(int limit);
void ps_reset_pen();
// A string literal of n bytes.  With room > 0 it ends a comment line and is
// cut to at most room characters; otherwise long strings are continued on
// further lines.
void ps_string(const char* bytes, int n, int room = 0);
void ps_mark_fonts(std::string_view text);

// The bounding box of the fitted region in whole points: int(x0), int(y0),
// int(x1) + 1, int(y1) + 1, held inside the int range whatever the region.
std::array<int, 4> ps_bounding_box();

// Drawing primitives (device coordinates for seek and line).
RasterPoint ps_raster_of(float xd, float yd);
int ps_to_raster(float xd, float yd, int force);
void ps_rel_step();
// The pen's move and line on the page as it stands: they write path steps
// and nothing else (ps_zseekz and ps_zlinez begin the page first).
void ps_pen_move(float x, float y);
void ps_pen_line(float x, float y);
void ps_zseekz(float x, float y);
void ps_zlinez(float x, float y);
void ps_path(std::span<const float> x, std::span<const float> y, int n, const char* end_op,
             const char* rect_op, int polygon);
void psmark(std::span<const float> x, std::span<const float> y, int n, int s);

}  // namespace vx
