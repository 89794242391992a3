// Output files and print commands, shared by the PostScript and LaserJet
// back-ends: choosing how a name is opened, the fall-back into /tmp, the
// buffered writer with its sticky error, the check at close and the print
// command run on a finished file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vx {

// How a name is opened.
enum class OpenHow {
  Truncate,   // a name the user gave: created or emptied; links are followed
  Append,     // a name the user gave, or the one-file name: appended to; links followed
  Exclusive,  // a name the driver made: must not exist, never a link
  AppendOwn,  // a name the driver made that it may append to: never a link
};

// What an advisory lock on a whole file came to.
enum class FileLock {
  Held,         // this file is ours until it is closed
  Busy,         // another process holds it
  Unsupported,  // the file system keeps no locks: the file is used unlocked
};

// One open output file: its descriptor, name, buffer and a sticky error (the
// reason of the first write that failed), read once at close.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A moved-from file is closed; assigning closes this file first (what was
  // written stays in it) and takes the other's descriptor, name and buffer.
  OutputFile(OutputFile&& other) noexcept { take(other); }
  OutputFile& operator=(OutputFile&& other) noexcept {
    if (this != &other) {
      close();
      take(other);
    }
    return *this;
  }

  // Opens path; false (and errno set) when it cannot be opened.
  bool open(const std::string& path, OpenHow how);
  // Take over a descriptor opened for writing.
  void adopt(int fd, const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  // Whether the name still leads to the open file (not removed or replaced).
  bool name_leads_here() const;
  // The length of the open file, 0 when it has none (a device).
  long long length() const;
  // An exclusive advisory lock, not waited for; it goes with the close.
  FileLock lock();

  // Writes are buffered; while the file is closed they are dropped.
  void put(std::string_view bytes);
  void put(char c) { put(std::string_view(&c, 1)); }
  [[gnu::format(printf, 2, 3)]] void print(const char* fmt, ...);

  void flush();
  // Throw away everything written so far and start the file again.
  void restart() { cut_back(0); }
  // Throw away what is buffered and cut the file back to length bytes (a
  // file that cannot be cut, a device, is left as it is).  The error of a
  // failed write stays, to be reported at close.
  void cut_back(long long length);
  // The reason of the first failed write since opening, 0 when none.
  int error() const { return error_; }
  // Flush and close; the reason of the first failure (0: every byte is in
  // the file).  The error is cleared for the next file.
  int close();

 private:
  void write_out();
  void take(OutputFile& other) noexcept {
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    buffer_ = std::move(other.buffer_);
    error_ = std::exchange(other.error_, 0);
  }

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

// Another name the driver makes when the one it made was taken between
// making it and creating the file (another driver won it); empty when
// there is none.
using NameSource = std::function<std::string()>;

// The names tried in /tmp, the first at attempt 0.  A name that is taken
// (another session's file, a planted link) is skipped for the next one.
using TmpCandidate = std::function<std::string(int attempt)>;

// Open name in the current directory as how says.  When that fails, report
// it and create a file in /tmp exclusively, never through a link, under the
// first free candidate; own names a file this process made there earlier,
// which may be appended to instead.  A generated name (how Exclusive) that
// another process created first is followed by the next name of another,
// in the current directory.  False after reporting when no file could be
// had.
bool open_output(OutputFile& out, const std::string& name, OpenHow how,
                 const FallbackMessages& messages, const TmpCandidate& candidate,
                 const std::string& own = {}, const NameSource& another = {});

// Create a new file of our own in the directory of target, under a name
// made from "ps.new.XXXXXXX", to be put in the target's place with one
// rename once it is complete.  False (errno set) when the directory takes
// no new file.
bool open_beside(OutputFile& out, const std::string& target);

// The name with a number: "name", then "name.1", "name.2", ...
std::string numbered_name(const std::string& name, int attempt);

// Close the file; when any byte did not reach it, report "Error writing
// '<name>': <reason>" and return false.  shown, when given, is the name
// reported in place of the file's own (a file written beside its target).
bool close_output(OutputFile& out, const std::string& shown = {});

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
