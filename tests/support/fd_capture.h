// In-process capture of what the driver's routines write to a descriptor
// (standard error, the reply pipe), for unit tests of code that reports or
// aborts.
#pragma once

#include <string>

namespace vxtest {

// While alive, descriptor fd writes into a temporary file; text() reads what
// arrived so far.  The old descriptor is restored on destruction.
class FdCapture {
 public:
  explicit FdCapture(int fd);
  ~FdCapture();
  FdCapture(const FdCapture&) = delete;
  FdCapture& operator=(const FdCapture&) = delete;
  std::string text() const;

 private:
  int fd_;
  int saved_ = -1;
  int file_ = -1;
};

// While alive, the driver's reply descriptor (vx::g_reply_fd) is a temporary
// file, so an abort's reply byte can be checked.
class ReplyCapture {
 public:
  ReplyCapture();
  ~ReplyCapture();
  ReplyCapture(const ReplyCapture&) = delete;
  ReplyCapture& operator=(const ReplyCapture&) = delete;
  std::string text() const;

 private:
  int saved_;
  int file_ = -1;
};

}  // namespace vxtest
