// The vxhost script language: one request a line.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "host/client/client.h"

namespace vxhost {

// Split a script line into words: blanks separate words, "..." quotes a word
// (with \" \\ \n \t \0 escapes), # starts a comment outside quotes.
std::vector<std::string> split_script_line(const std::string& line);

struct ScriptOptions {
  bool verbose = false;       // log each request before it is sent
  std::string source_dir;     // where files named in the script are looked up
  bool progress = false;      // show the line number on standard error as it goes
};

// Run one script line against the driver; the reply is printed readably to
// out.  Throws std::runtime_error with a message for a malformed line.
void run_script_line(Driver& driver, const std::vector<std::string>& words, std::ostream& out,
                     const ScriptOptions& options);

// Run a whole script; returns the number of lines that failed.
int run_script(Driver& driver, std::istream& script, std::ostream& out, const ScriptOptions& options);

}  // namespace vxhost
