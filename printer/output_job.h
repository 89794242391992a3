// One output file of a printgraph, made the same way by every printer
// back-end.  The back-end describes its files as data, an OutputKind: its
// name templates and its words.  The routines here make a name, open the
// file or a stand-in in /tmp, announce a new file, close it, report a byte
// that did not reach it, and run the print command on a complete file or
// report it made.  When each step is taken is the back-end's to decide.
#pragma once

#include <functional>
#include <string>

#include "printer/output_file.h"

namespace vx {

// How the stand-in for a file that cannot be opened in the current
// directory is named in /tmp.
enum class TmpNames {
  Unique,    // "/tmp/" and the kind's unique template, made unique afresh at each attempt
  Numbered,  // "/tmp/" and the name that failed, then that with ".1", ".2", ...
};

// What a back-end's files are called and what it says about them.
struct OutputKind {
  const char* starting;  // the announcement of a new file
  const char* sequence;  // the template of numbered names when the caller has none; null: none
  const char* unique;    // the template of a unique name, used when no numbered name is free
  TmpNames tmp_names;
  FallbackMessages fallback;
  PrintMessages print;
};

// Report that a new file is being made.
void announce_output(const OutputKind& kind);

// A name the driver makes up: the first free number of the template
// sequence (the kind's own when it is null), counting on from counter, or,
// when there is none, a unique name.
std::string generated_output_name(const OutputKind& kind, const char* sequence, int& counter);

// Open name as how says, or its stand-in in /tmp (open_output's rules; own
// is a /tmp file of this process that may be appended to).  A generated name
// that another process took first is followed by the next of another, and
// name follows it.  False after reporting when no file could be had.
bool open_job_output(OutputFile& out, const OutputKind& kind, std::string& name, OpenHow how,
                     const NameSource& another = {}, const std::string& own = {});

// What a back-end does with a file once it is closed, given whether every
// byte reached it; returns whether the file is complete after it.
using Settle = std::function<bool(bool complete)>;

// The end of a file: close it, reporting under the name file a byte that did
// not reach it; settle, when given; then, when the file is complete, run
// command on it (when not empty) or report it made.  Returns whether it was
// complete.
bool finish_output(OutputFile& out, const OutputKind& kind, const std::string& file,
                   const std::string& command, const Settle& settle = {});

// What became of the file of a printgraph abandoned part way: left as it
// was before the printgraph (its new part cut off or removed), or
// incomplete.  Takes no memory.
void report_abandoned(const std::string& file, bool left_as_it_was);

}  // namespace vx
