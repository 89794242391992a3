// vxhost play: a deferred graphics file sent to the driver again, record by
// record, as the host sends requests, optionally ending in a printgraph.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/formats/deferred_reader.h"

namespace vxhost {

// The choices that make up a printgraph option string.  Unset numbers are
// -1 and unset names empty: the driver then uses its own settings.
struct PrintgraphChoice {
  std::string method;  // "postscript", "laserjet", ...
  std::string file;    // output file
  std::string paper;   // paper name such as "A4"
  int landscape = -1;  // 1 landscape, 0 portrait
  int rasters = -1;    // dots per inch
  int maximize = -1;   // 1: as large as the page allows
  int onefile = -1;    // 1: every page into the one output file
  bool print = false;  // run the print command on the finished file
};

// The 13 words landscape, onefile, print, rasters, maximize, unused, width,
// height, method, command, file, template and paper, quoted where needed.
// Throws std::invalid_argument for a name that cannot be quoted.
std::string printgraph_options(const PrintgraphChoice& choice);

struct PlayOptions {
  std::ostream* log = nullptr;  // each request and its reply, when set
  bool progress = false;        // a progress line on standard error
  bool answer_go = false;       // type Return at each new frame's GO? prompt
  std::string source;           // file name for messages, as shown_bytes shows it
  // Option string of a printgraph made of every frame that drew anything:
  // before its "eject" record, and at the end for the last frame.  Empty
  // for none.
  std::string printgraph;
  // The PostScript prolog sent, with the other PostScript settings, before
  // the first printgraph.
  std::string prolog;
  // The device parameters of the "M" request that starts the driver:
  // pause, first and last text line, device code; none for the defaults.
  std::vector<float> device;
};

// Start the driver's session with "M" and then send first (when given) and
// every record the reader gives, each as soon as it is read.  Returns the
// number of requests the driver refused (replied "A" or "B" to); a message
// for each goes to standard error.  Throws ProtocolError when the driver
// goes away, and passes on the reader's DeferredFormatError and
// DeferredReadError, the records before it played.
int play_records(Driver& driver, DeferredReader& reader, const PlayOptions& options, DeferredRecord* first = nullptr);

}  // namespace vxhost
