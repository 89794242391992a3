/*
 * Writes PDF string literals and wraps zlib's deflate. Deflater gathers its output in out_ as
 * bytes arrive; after finish(), restart() must come before more bytes are added.
 */
#include "pdf/syntax.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <new>

namespace vx {

void pdf_string(std::string& out, std::string_view bytes) {
  out += '(';
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c >= 127) {
      // Three octal digits, always padded, so a following digit cannot join the escape: byte 233
      // becomes \351.
      out += '\\';
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
    } else {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += static_cast<char>(c);
    }
  }
  out += ')';
}

struct Deflater::Stream {
  z_stream z{};
};

void Deflater::End::operator()(Stream* s) const {
  deflateEnd(&s->z);
  delete s;
}

void Deflater::restart() {
  // Resetting keeps zlib's allocated window for the next stream.
  if (z_) deflateReset(&z_->z);
  out_.clear();
}

void Deflater::add(std::string_view bytes) { run(bytes, false); }

void Deflater::finish() { run({}, true); }

void Deflater::run(std::string_view bytes, bool last) {
  if (!z_) {
    auto made = std::make_unique<Stream>();
    // Level 6 finds the repeats of path operators well at a moderate cost.
    if (deflateInit(&made->z, 1) != Z_OK) throw std::bad_alloc();
    // Ownership passes to z_ only now, because its deleter calls deflateEnd, which needs an
    // initialised stream.
    z_.reset(made.release());
  }
  z_stream& z = z_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  const int flush = last ? Z_FINISH : Z_NO_FLUSH;
  for (;;) {
    char chunk[16384];
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    const int r = deflate(&z, flush);
    if (r == Z_STREAM_ERROR) throw std::bad_alloc();
    out_.append(chunk, sizeof chunk - z.avail_out);
    // A full chunk may mean more output is waiting, so the loop ends only with room left over, or
    // at the stream's end when finishing.
    if (last ? r == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) break;
  }
}

}  // namespace vx
