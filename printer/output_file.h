// Output files and print commands, shared by the PostScript and LaserJet
// back-ends: choosing how a name is opened, the fall-back into /tmp, the
// buffered writer with its sticky error, the check at close and the print
// command run on a finished file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vx {

// How a name is opened.
enum class OpenHow {
  Truncate,   // a name the user gave: created or emptied; links are followed
  Append,     // a name the user gave, or the one-file name: appended to; links followed
  Exclusive,  // a name the driver made: must not exist, never a link
};

// One open output file: its descriptor, name, buffer and a sticky error (the
// reason of the first write that failed), read once at close.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens path; false (and errno set) when it cannot be opened.
  bool open(const std::string& path, OpenHow how);
  // Take over a descriptor opened for writing.
  void adopt(int fd, const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // Writes are buffered; while the file is closed they are dropped.
  void put(std::string_view bytes);
  void put(char c) { put(std::string_view(&c, 1)); }
  [[gnu::format(printf, 2, 3)]] void print(const char* fmt, ...);

  void flush();
  // Throw away everything written so far and start the file again.
  void restart();
  // The reason of the first failed write since opening, 0 when none.
  int error() const { return error_; }
  // Flush and close; the reason of the first failure (0: every byte is in
  // the file).  The error is cleared for the next file.
  int close();

 private:
  void write_out();

  int fd_ = -1;
  std::string name_;
  std::string buffer_;
  int error_ = 0;
};

// The back-end's wording for the fall-back into /tmp.
struct FallbackMessages {
  const char* cannot_open_here;  // with the name: the current directory refused it
  const char* cannot_open;       // with the /tmp name: that failed as well
};

// The names tried in /tmp, the first at attempt 0.  A name that is taken
// (another session's file, a planted link) is skipped for the next one.
using TmpCandidate = std::function<std::string(int attempt)>;

// Open name in the current directory as how says.  When that fails, report
// it and create a file in /tmp exclusively, never through a link, under the
// first free candidate; own names a file this process made there earlier,
// which may be appended to instead.  False after reporting when no file
// could be had.
bool open_output(OutputFile& out, const std::string& name, OpenHow how,
                 const FallbackMessages& messages, const TmpCandidate& candidate,
                 const std::string& own = {});

// The name with a number: "name", then "name.1", "name.2", ...
std::string numbered_name(const std::string& name, int attempt);

// Close the file; when any byte did not reach it, report "Error writing
// '<name>': <reason>" and return false.
bool close_output(OutputFile& out);

// The back-end's wording at the end of a file.
struct PrintMessages {
  const char* executing;  // with the command line
  const char* failed;     // with the shell's status
  const char* generated;  // with the file name
};

// The shell command line that prints file with command, in the background:
// the name is one quoted word, and a relative name beginning with "-" is
// written "./-name" so that the command cannot take it for an option.
std::string print_command_line(const std::string& command, const std::string& file);

// A complete file: run command on it (when not empty), or report it made.
void deliver_output(const std::string& file, const std::string& command,
                    const PrintMessages& messages);

}  // namespace vx
