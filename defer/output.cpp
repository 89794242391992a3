#include "defer/output.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/diag.h"
#include "defer/defer.h"
#include "runtime/fileio.h"

namespace vx::deferred {

namespace {
// Bytes gathered before a request's records are written out.  A line is
// at most 257 bytes, so the buffer never grows past its reserve.
constexpr std::size_t kChunk = 1 << 18;
constexpr std::size_t kLineMax = 257;
}  // namespace

bool RecordOutput::start(int fd, const std::string& name) {
  try {
    name_ = name;
    buffer_.reserve(kChunk + kLineMax);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fd_ = fd;
  buffer_.clear();
  request_bytes_ = 0;
  error_ = 0;
  return true;
}

void RecordOutput::stop() {
  fd_ = -1;
  buffer_.clear();
}

bool RecordOutput::close() {
  const int fd = fd_;
  stop();
  if (fd < 0) return true;
  // After EINTR the descriptor is gone as well; only a reported failure of
  // the data counts.
  if (::close(fd) == 0 || errno == EINTR) return true;
  const int error = errno;
  report_write_error(name_, error);
  return false;
}

void RecordOutput::line(const char* text, int n) {
  if (fd_ < 0 || error_ != 0) return;
  std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
  while (len > 0 && text[len - 1] == ' ') --len;
  buffer_.append(text, len);
  buffer_.push_back('\n');
  if (buffer_.size() >= kChunk) write_out();
}

void RecordOutput::write_out() {
  std::size_t done = 0;
  if (error_ == 0) error_ = write_whole(fd_, buffer_, done);
  request_bytes_ += static_cast<long long>(done);
  buffer_.clear();
}

bool RecordOutput::commit() {
  if (fd_ < 0) return true;
  if (!buffer_.empty()) write_out();
  if (error_ == 0) {
    request_bytes_ = 0;
    return true;
  }
  report_write_error(name_, error_);
  // What this request left in the file goes: the file ends with the last
  // record of the request before.
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at >= 0) {
    if (::ftruncate(fd_, at - static_cast<off_t>(request_bytes_)) != 0) {
      // Nothing more can be done for the file; the report has been made.
    }
  }
  ::close(fd_);
  stop();
  error_ = 0;
  cdefer.dfunit = 0;
  cdefer.dfmode = 0;
  dmstat("Deferred Graphics turned off");
  return false;
}

}  // namespace vx::deferred
