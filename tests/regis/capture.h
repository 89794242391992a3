// In-process stand-ins for the terminal: standard error captured in a
// temporary file, standard input fed from a pipe.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vx::test {

// Redirects descriptor 2 into an anonymous file for the object's lifetime.
class StderrCapture {
 public:
  StderrCapture() {
    char name[] = "/tmp/vx-regis-stderr-XXXXXX";
    file_ = ::mkstemp(name);
    ::unlink(name);
    saved_ = ::dup(2);
    ::dup2(file_, 2);
  }
  ~StderrCapture() {
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Everything written so far.
  std::string text() const {
    std::string out;
    char buf[4096];
    off_t at = 0;
    for (;;) {
      const ssize_t r = ::pread(file_, buf, sizeof buf, at);
      if (r <= 0) break;
      out.append(buf, static_cast<std::size_t>(r));
      at += r;
    }
    return out;
  }
  // Forget what was written so far.
  void clear() {
    ::ftruncate(file_, 0);
    ::lseek(file_, 0, SEEK_SET);
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

// Puts a pipe holding the given bytes on descriptor 0 (end of input after
// them) for the object's lifetime.
class StdinFeed {
 public:
  explicit StdinFeed(const std::string& bytes) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    if (!bytes.empty() && ::write(fds[1], bytes.data(), bytes.size()) < 0) std::abort();
    ::close(fds[1]);
    saved_ = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
  }
  ~StdinFeed() {
    ::dup2(saved_, 0);
    ::close(saved_);
  }
  StdinFeed(const StdinFeed&) = delete;
  StdinFeed& operator=(const StdinFeed&) = delete;

  // What is still unread.
  static std::string rest() {
    std::string out;
    char buf[256];
    for (;;) {
      const ssize_t r = ::read(0, buf, sizeof buf);
      if (r <= 0) break;
      out.append(buf, static_cast<std::size_t>(r));
    }
    return out;
  }

 private:
  int saved_ = -1;
};

}  // namespace vx::test
