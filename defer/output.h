// The deferred file's one writer: the records of a request are gathered in
// its buffer and reach the file in as few writes as possible before the
// request replies.  A write that fails is reported once, the file is cut
// back to where the request's records began (so no half record is left on
// disk) and the writer turns itself off.
#pragma once

#include <string>

namespace vx::deferred {

class RecordOutput {
 public:
  // Start writing to fd, the file called name.  False when the buffer
  // cannot be had.
  bool start(int fd, const std::string& name);
  // One finished line: the text without its trailing blanks, and a newline.
  void line(const char* text, int n);
  // Everything gathered reaches the file; false when it could not, after
  // the report, with the file closed and the writer off.
  bool commit();
  // Forget the file (it has been closed).
  void stop();
  // Close the file and forget it; a close that fails (data the system could
  // not write out after all) is reported as a failed write.  False then.
  bool close();

 private:
  void write_out();

  int fd_ = -1;
  std::string name_;
  std::string buffer_;
  long long request_bytes_ = 0;  // bytes of the current request already in the file
  int error_ = 0;
};

}  // namespace vx::deferred
