// The PDF syntax the writer and the page drawing share: numbers as short as
// they can be written exactly enough, string literals, and raw deflate of a
// byte run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "printer/number_text.h"

namespace vx {

// A literal string of the bytes: parentheses and backslashes escaped, bytes
// outside printable ASCII as three octal digits.
void pdf_string(std::string& out, std::string_view bytes);

// A zlib stream (what /FlateDecode reads) made piece by piece: add() takes
// more bytes, finish() ends the stream; the compressed bytes collect in
// out().  Memory: the compressed bytes and a fixed window.
class Deflater {
 public:
  void add(std::string_view bytes);
  void finish();
  const std::string& out() const { return out_; }
  // Start a new stream, dropping the bytes of the last.
  void restart();

 private:
  void run(std::string_view bytes, bool last);
  struct Stream;
  struct End {
    void operator()(Stream* s) const;
  };
  // Made at the first bytes, so that an idle device holds no stream.
  std::unique_ptr<Stream, End> z_;
  std::string out_;
};

}  // namespace vx
