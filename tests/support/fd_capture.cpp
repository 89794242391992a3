/*
 * Diverts output into a nameless temporary file for as long as an object lives, then puts the old
 * target back. FdCapture exchanges the open file behind a descriptor number with dup2, while
 * ReplyCapture changes the global vx::g_reply_fd. Captures of the same target must end in the
 * reverse order of their start, as each restores what it found.
 */
#include "support/fd_capture.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "core/pipe.h"

namespace vxtest {

namespace {

int temp_file() {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) throw std::runtime_error("tmpfile failed");
  const int fd = ::dup(fileno(f));
  std::fclose(f);
  return fd;
}

std::string contents(int fd) {
  std::string s;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    // Reading at an explicit position leaves the file offset alone; the writing descriptor shares
    // that offset, so later output still lands at the end.
    const ssize_t r = ::pread(fd, buf, sizeof buf, at);
    if (r <= 0) break;
    s.append(buf, static_cast<std::size_t>(r));
    at += r;
  }
  return s;
}

}  // namespace

FdCapture::FdCapture(int fd) : fd_(fd), saved_(::dup(fd)), file_(temp_file()) {
  ::dup2(file_, fd_);
}

FdCapture::~FdCapture() {
  // saved_ is negative when fd was not open at the start, and closing fd returns it to that state.
  if (saved_ >= 0) {
    ::dup2(saved_, fd_);
    ::close(saved_);
  } else {
    ::close(fd_);
  }
  ::close(file_);
}

std::string FdCapture::text() const { return contents(file_); }

ReplyCapture::ReplyCapture() : saved_(vx::g_reply_fd), file_(temp_file()) {
  vx::g_reply_fd = file_;
}

ReplyCapture::~ReplyCapture() {
  vx::g_reply_fd = saved_;
  ::close(file_);
}

std::string ReplyCapture::text() const { return contents(file_); }

}  // namespace vxtest
