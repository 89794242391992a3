// Reads the fields of one request body from the request pipe.  A negative
// count reads nothing for its array and marks the body as bad; the caller
// reads the rest of the body (so the stream stays in step) and then calls
// finish(), which aborts a bad request with the reply "A".
//
// An array is given room for its whole count before anything is read, but
// it grows only as its bytes arrive: memory the body never sends is neither
// written nor made resident, beyond the one step of about 64 KB being read.
// When the room cannot be had, the out-of-memory message goes out at once
// and the reader drops the rest of the body: that array and every later one
// are read in pieces and thrown away (counts and single values are still
// read, so the caller follows the body's layout to its end), and finish()
// then aborts the request with "A".  The next command byte is thus the one
// the host sent after this request.  End of input inside a body ends every
// later field: arrays keep the whole elements that arrived, and ended()
// tells the caller to cut its counts to them with cut().
#pragma once

#include <algorithm>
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
    take(&v, 4);
    return v;
  }
  float real() {
    float v = 0.0f;
    take(&v, 4);
    return v;
  }
  char byte() {
    char c = 0;
    take(&c, 1);
    return c;
  }
  // A count: negative values mark the body bad and read as 0 elements.
  std::int32_t count() {
    const std::int32_t n = word();
    if (n < 0) bad_ = true;
    return n;
  }
  static long elements(long n) { return n > 0 ? n : 0; }

  std::vector<float> reals(long n) { return array<std::vector<float>>(n); }
  std::vector<std::int32_t> words(long n) { return array<std::vector<std::int32_t>>(n); }

  // n bytes followed by a terminating NUL (fewer when the input ended;
  // empty when the body is being dropped).
  std::vector<char> bytes(long n) {
    auto v = array<std::vector<char>>(n, 1);
    if (!dropping_) guard_memory([&] { v.push_back('\0'); });  // within the room, unless the body was cut
    return v;
  }

  // n lengths, and in sum the total of those that are not negative (a
  // negative one marks the body bad).  Lengths that cannot be held are
  // still read, in pieces, for their total: the body goes on with that
  // many bytes.
  std::vector<std::int32_t> lengths(long n, long& sum) {
    sum = 0;
    std::vector<std::int32_t> v;
    const long count = elements(n);
    auto add = [&](std::int32_t len) {
      if (len < 0) bad_ = true;
      sum += elements(len);
    };
    if (room(v, count)) {
      append(v, count);
      for (const std::int32_t len : v) add(len);
      return v;
    }
    std::int32_t piece[kPipeChunk / 4];
    for (long left = count; left > 0 && !ended_;) {
      const long want = std::min<long>(left, kPipeChunk / 4);
      const long got = take(piece, 4 * want) / 4;
      for (long i = 0; i < got; ++i) add(piece[i]);
      left -= want;
    }
    return v;
  }

  // n bytes of text from the host, kept up to its first NUL.
  std::string text(long n) {
    auto s = array<std::string>(n);
    const auto nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }

  // Reads and drops n bytes in pieces, stopping at end of input.
  void discard(long n) { discard(n, 1); }
  // The same for n elements of size bytes (n * size may be beyond a long).
  void discard(long n, long size) {
    char piece[kPipeChunk];
    const long per_piece = kPipeChunk / size;
    while (n > 0 && !ended_) {
      const long want = std::min(n, per_piece);
      take(piece, want * size);
      n -= want;
    }
  }

  // Room for count elements in the empty container c.  When the memory is
  // not there: the out-of-memory message, the reader drops the rest of the
  // body, and false.  While it drops, nothing more is allocated.
  template <class C>
  bool room(C& c, long count) {
    if (dropping_) return false;
    if (try_reserve_room(c, count)) return true;
    dropping_ = true;
    report_out_of_memory();
    return false;
  }
  // True once a body that could not be held is being read and dropped.
  bool dropping() const { return dropping_; }

  // True once end of input (or a read error) cut the body short.
  bool ended() const { return ended_; }
  // n, or have when the body ended before n elements arrived.
  std::int32_t cut(std::int32_t n, long have) const {
    return ended_ && have < n ? static_cast<std::int32_t>(std::max(0L, have)) : n;
  }

  void mark_bad() { bad_ = true; }
  bool bad() const { return bad_; }
  // The end of the body: a bad or dropped one aborts the request.
  void finish() const {
    if (bad_ || dropping_) zzabt();
  }

 private:
  // Bytes land in a container in steps of this size.
  static constexpr long kStep = 1L << 16;
  // Steps at least this long have their pages made resident in one call
  // before they are filled (below it the call costs more than the faults).
  static constexpr long kPopulateFrom = 1L << 14;

  // Fills buf with n bytes; after end of input nothing more is read.
  // Returns the bytes that arrived.
  long take(void* buf, long n) {
    if (ended_ || n < 1) return 0;
    const long got = pread_count(fd_, buf, n);
    if (got < n) ended_ = true;
    return got;
  }

  // A container of n elements read from the pipe, with room for extra more;
  // empty, its bytes read and dropped, when it cannot be held.
  template <class C>
  C array(long n, long extra = 0) {
    using T = typename C::value_type;
    C c;
    const long count = elements(n);
    if (!room(c, count + extra)) {
      discard(count, static_cast<long>(sizeof(T)));
      return c;
    }
    const long have = append(c, count);
    // A body cut short gives back the room it did not fill.
    if (have < count) c.shrink_to_fit();
    return c;
  }

 public:
  // Appends n elements read from the pipe to c, which has room for them;
  // returns how many whole elements arrived (a partial one is dropped).
  template <class C>
  long append(C& c, long n) {
    using T = typename C::value_type;
    constexpr long size = static_cast<long>(sizeof(T));
    const long start = static_cast<long>(c.size());
    long have = 0;
    while (have < n && !ended_) {
      const long step = std::min(n - have, kStep / size + 1);
      if (step * size >= kPopulateFrom)
        populate_pages(c.data() + start + have, static_cast<std::size_t>(step * size));
      c.resize(static_cast<std::size_t>(start + have + step));  // within the room
      const long got = take(c.data() + start + have, step * size);
      have += got / size;
      if (got < step * size) c.resize(static_cast<std::size_t>(start + have));
    }
    return have;
  }

 private:
  int fd_;
  bool bad_ = false;
  bool ended_ = false;
  bool dropping_ = false;
};

}  // namespace vx
