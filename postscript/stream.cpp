/*
 * Buffers the text of one document and writes it to a file descriptor. put and print gather bytes
 * in buffer_, write_out passes them on through write_bytes, and a failed write sets failed_
 * without stopping the caller. The error stays set until close returns it or a new open clears it,
 * so the result of close is where a caller learns that a write went wrong.
 */
#include "postscript/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "core/diag.h"

namespace vx {

namespace {
constexpr std::size_t kFlushAt = 1 << 16;
}

bool PsStream::open(const char* path, Create how) {
  close();
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  flags |= how == Create::Exclusive ? (O_EXCL | O_NOFOLLOW) : O_TRUNC;
  do {
    fd_ = ::open(path, flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  failed_ = false;
  buffer_.clear();
  if (fd_ >= 0) guard_memory([&] { buffer_.reserve(kFlushAt); });
  return fd_ >= 0;
}

void PsStream::put(std::string_view text) {
  if (fd_ < 0) return;
  // The buffer never grows past the room it got when the file was opened:
  // a document of any length is written without taking more memory.
  if (buffer_.size() + text.size() > buffer_.capacity()) write_out();
  // Text larger than the whole buffer goes straight out; the buffer was emptied just above, so the
  // bytes keep their order.
  if (text.size() > buffer_.capacity()) {
    write_bytes(text);
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) write_out();
}

void PsStream::print(const char* fmt, ...) {
  if (fd_ < 0) return;
  char small[256];
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (n < 0) {
    failed_ = true;
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    put(std::string_view(small, static_cast<std::size_t>(n)));
  } else {
    std::string big;
    guard_memory([&] { big.resize(static_cast<std::size_t>(n) + 1); });
    // The first vsnprintf used up args, so the second pass reads the copy.
    std::vsnprintf(big.data(), big.size(), fmt, again);
    big.resize(static_cast<std::size_t>(n));
    put(big);
  }
  va_end(again);
}

void PsStream::write_bytes(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
}

void PsStream::write_out() {
  write_bytes(buffer_);
  buffer_.clear();
}

void PsStream::flush() {
  if (fd_ >= 0 && !buffer_.empty()) write_out();
}

void PsStream::restart() {
  if (fd_ < 0) return;
  buffer_.clear();
  // Truncating alone leaves the file offset where it was, and the next write would then leave a
  // gap of zero bytes before it.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) failed_ = true;
}

bool PsStream::close() {
  if (fd_ < 0) return true;
  flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  const bool ok = !failed_;
  failed_ = false;
  return ok;
}

}  // namespace vx
