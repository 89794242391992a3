// The SVG back-end's files: one a page, named as the PostScript documents
// are, with later pages of one-file and append mode numbered after the
// first ("plot.svg", "plot-2.svg", "plot-3.svg", ...).
#pragma once

#include <optional>
#include <string>

#include "svg/page.h"

namespace vx {

// The name of page k (from 1) of the pages collected under base: base
// itself for the first, then "-k" before a ".svg" ending (in any case), or
// after a name without one.
std::string svg_page_name(const std::string& base, int k);

// The host's file-name template for SVG pages: a ".ps" or ".eps" ending
// becomes ".svg"; none: null.
std::optional<std::string> svg_template();

namespace svg {

// Open the file of the page the state's frame was made for.  False after
// reporting when none could be had.
bool open_page_file(SvgState& s);
// Close the page's file: a byte that did not reach it is reported, a
// complete file printed or reported made.
void finish_page_file(SvgState& s);
// Close the page's file as it stands and say it is incomplete.
void abandon_page_file(SvgState& s);

}  // namespace svg

}  // namespace vx
