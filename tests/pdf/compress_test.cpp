// The page content's zlib stream, deflated piece by piece side by side,
// inflates to the bytes that went in, whatever their length and however
// they arrived.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "pdf/compress.h"

namespace {

std::string inflated(const std::string& stream, std::size_t expected) {
  std::string out(expected + 1, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  const int r = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  if (r != Z_OK) return "inflate failed: " + std::to_string(r);
  out.resize(size);
  return out;
}

// Path steps much like a page's, so that the pieces find repeats in the
// pieces before them.
std::string content(std::size_t bytes) {
  std::string s;
  unsigned x = 12345;
  while (s.size() < bytes) {
    x = x * 1103515245u + 12345u;
    s += std::to_string(x % 3000) + " " + std::to_string((x >> 12) % 2000) + " l\n";
  }
  s.resize(bytes);
  return s;
}

TEST(PdfCompress, TheStreamInflatesToTheContent) {
  constexpr std::size_t piece = vx::ContentCompressor::kPiece;
  for (const std::size_t size : {std::size_t{1}, piece - 1, piece, piece + 1, 7 * piece + 12345}) {
    SCOPED_TRACE(size);
    const std::string text = content(size);
    vx::ContentCompressor c;
    // In uneven bits, as the page's drawing hands them over.
    for (std::size_t at = 0, step = 1; at < text.size(); at += step, step = step * 3 % 40000 + 1) {
      c.add(std::string_view(text).substr(at, step));
    }
    const std::string stream = c.finish();
    EXPECT_EQ(inflated(stream, size), text);
    if (size > 4 * piece) {
      EXPECT_LT(stream.size(), size / 2);
    }
  }
}

TEST(PdfCompress, ARestartDropsWhatWasAddedAndTheNextStreamStandsAlone) {
  const std::string first = content(5 * vx::ContentCompressor::kPiece);
  const std::string second = content(3 * vx::ContentCompressor::kPiece + 7).substr(1000);
  vx::ContentCompressor c;
  c.add(first);
  c.restart();
  c.add(second);
  EXPECT_EQ(inflated(c.finish(), second.size()), second);
  c.add(first);
  EXPECT_EQ(inflated(c.finish(), first.size()), first);
}

}  // namespace
