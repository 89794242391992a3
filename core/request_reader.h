// Reads the fields of one request body from the request pipe.  A negative
// count reads nothing for its array and marks the body as bad; the caller
// reads the rest of the body (so the stream stays in step) and then calls
// finish(), which aborts a bad request with the reply "A".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/diag.h"
#include "core/pipe.h"

namespace vx {

class RequestReader {
 public:
  explicit RequestReader(int fd) : fd_(fd) {}

  std::int32_t word() {
    std::int32_t v = 0;
    pread(fd_, &v, 4);
    return v;
  }
  float real() {
    float v = 0.0f;
    pread(fd_, &v, 4);
    return v;
  }
  char byte() {
    char c = 0;
    pread(fd_, &c, 1);
    return c;
  }
  // A count: negative values mark the body bad and read as 0 elements.
  std::int32_t count() {
    const std::int32_t n = word();
    if (n < 0) bad_ = true;
    return n;
  }
  static long elements(long n) { return n > 0 ? n : 0; }

  std::vector<float> reals(long n) { return array<float>(n); }
  std::vector<std::int32_t> words(long n) { return array<std::int32_t>(n); }

  // n bytes, with room for a terminating NUL after them.
  std::vector<char> bytes(long n) {
    auto v = alloc_array<char>(elements(n) + 1);
    if (n > 0) pread(fd_, v.data(), n);
    return v;
  }

  void mark_bad() { bad_ = true; }
  bool bad() const { return bad_; }
  void finish() const {
    if (bad_) zzabt();
  }

 private:
  template <class T>
  std::vector<T> array(long n) {
    auto v = alloc_array<T>(elements(n));
    if (n > 0) pread(fd_, v.data(), n * static_cast<long>(sizeof(T)));
    return v;
  }

  int fd_;
  bool bad_ = false;
};

// Text from the host, kept up to its first NUL; bytes without a NUL are
// terminated at their end.
inline std::string host_text(const std::vector<char>& bytes, long n) {
  std::string s(bytes.data(), static_cast<std::size_t>(RequestReader::elements(n)));
  const auto nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

}  // namespace vx
