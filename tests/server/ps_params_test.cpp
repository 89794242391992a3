// The printgraph parameter requests through the real driver: every value the
// host sends reaches the settings report or the PostScript document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

// Copies the four bytes as they lie in memory, so the value travels in the byte order of the
// machine. The explicit length keeps zero bytes: int_bytes(0) is four NUL characters, not an empty
// string.
std::string int_bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string real_bytes(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string with_c3(char c3, const std::string& rest) {
  std::string body(1, c3);
  body += rest;
  return body;
}

// The body of a colour table: the code c3, the dimensions n and m, then the values in order. The
// dimensions are not compared with the number of values, which lets the refusals below announce a
// size and send no data. matrix('g', 2, 1, {0.25f, 0.75f}) is 1 + 4 + 4 + 8 = 17 bytes.
std::string matrix(char c3, std::int32_t n, std::int32_t m, const std::vector<float>& values) {
  std::string body(1, c3);
  body += int_bytes(n);
  body += int_bytes(m);
  for (const float v : values) body += real_bytes(v);
  return body;
}

TEST(PrintgraphParameters, EveryRequestReachesTheReportOrTheDocument) {
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  o.env_set = {"VX_PRINTGRAPH_REPORT=yes"};
  Driver d(o);
  const float no_pause[1] = {0};
  d.init_with(no_pause);
  const float x[2] = {0.2f, 0.8f}, y[2] = {0.2f, 0.8f};
  d.lines(x, y);

  // An accepted request answers 'z' and a refused one 'A'. ASSERT stops at the first wrong answer,
  // because the checks on the document need all the settings in place.
  ASSERT_EQ(d.ps_list('p', {"%!PS-Adobe-3.0 Resource-ProcSet", "/PVer 1 def", "%%BeginResource: x",
                            "/old-prolog-line true def", "%%EndResource"}), 'z');
  ASSERT_EQ(d.ps_list('B', {"/Bu {Pc Pc} def"}), 'z');
  ASSERT_EQ(d.ps_list('s', {"% setup line from the host"}), 'z');
  // The lines of this list land between "/bw" and "def" with their line ends, hence "/bw false\n
  // def" in the document.
  ASSERT_EQ(d.ps_list('b', {"false"}), 'z');
  ASSERT_EQ(d.ps_string_param('C', "true"), 'z');
  // The run of # becomes a sequence number of the same width, so the first document is pic.001.ps,
  // while the report shows the template itself.
  ASSERT_EQ(d.ps_string_param('o', "pic.###.ps"), 'z');
  // Parentheses delimit strings in PostScript, so they must come out escaped in the title.
  ASSERT_EQ(d.ps_string_param('t', "A (title)"), 'z');
  // The count of names, then for each its length with the closing NUL and its bytes: "Helvetica"
  // is sent as 10 and "Courier" as 8, 30 bytes in all.
  std::string fonts = int_bytes(2);
  for (const std::string f : {"Helvetica", "Courier"}) {
    fonts += int_bytes(static_cast<std::int32_t>(f.size() + 1));
    fonts += f;
    fonts.push_back('\0');
  }
  ASSERT_EQ(d.ps_param('f', fonts), 'z');
  ASSERT_EQ(d.ps_param('c', matrix('g', 2, 1, {0.25f, 0.75f})), 'z');
  ASSERT_EQ(d.ps_param('c', matrix('i', 1, 3, {1, 0.5f, 0})), 'z');
  ASSERT_EQ(d.ps_param('c', matrix('b', 1, 3, {0.9f, 0.9f, 0.8f})), 'z');
  // Tables with one dimension zero are refused; the tables above stay.
  ASSERT_EQ(d.ps_param('c', matrix('g', 0x7fffffff, 0, {})), 'A');
  ASSERT_EQ(d.ps_param('c', matrix('i', 0, 5, {})), 'A');
  ASSERT_EQ(d.ps_param('c', matrix('b', 0, 3, {})), 'A');
  std::string region;
  for (const float v : {0.0f, 0.0f, 612.0f, 792.0f}) region += real_bytes(v);
  ASSERT_EQ(d.ps_param('r', region), 'z');
  // The zero that follows is answered 'z' too but must leave 150 in force, as both the report and
  // /RastersPerInch show.
  ASSERT_EQ(d.ps_param('R', int_bytes(150)), 'z');
  ASSERT_EQ(d.ps_param('R', int_bytes(0)), 'z');  // cannot be drawn at: ignored
  ASSERT_EQ(d.ps_param('P', real_bytes(11.5f)), 'z');
  ASSERT_EQ(d.ps_param('d', int_bytes(210)), 'z');
  ASSERT_EQ(d.ps_param('F', int_bytes(7)), 'z');
  ASSERT_EQ(d.ps_param('v', int_bytes(100)), 'z');
  ASSERT_EQ(d.ps_param('w', real_bytes(6.0f)), 'z');
  ASSERT_EQ(d.ps_param('h', real_bytes(4.0f)), 'z');
  ASSERT_EQ(d.ps_param('Z', int_bytes(1)), 'z');
  // These requests put a one-byte code before the integer, five bytes in all; the zero for 'h'
  // shows up as "horizontal = 0" and "/Landscape false".
  ASSERT_EQ(d.ps_param('l', with_c3('h', int_bytes(0))), 'z');
  ASSERT_EQ(d.ps_param('l', with_c3('m', int_bytes(0))), 'z');
  ASSERT_EQ(d.ps_param('l', with_c3('o', int_bytes(0))), 'z');
  ASSERT_EQ(d.ps_param('l', with_c3('a', int_bytes(0))), 'z');

  // Fewer than 13 words: the option string is ignored as a whole.
  ASSERT_EQ(d.printgraph("1 2 3"), 's');
  // The report comes through the terminal, so its text is awaited before the copy is taken. Its
  // width and height stay at -1 although 'w' and 'h' sent 6 and 4; those sizes show in the
  // bounding box instead.
  ASSERT_TRUE(d.wait_terminal("width = -1; height = -1\n\n"));
  const std::string report = d.terminal_output();
  EXPECT_NE(report.find("method = postscript file =  tempfile = pic.###.ps\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("postscript command = true\n"), std::string::npos);
  EXPECT_NE(report.find("horizontal = 0 onefile = 0 print = -1\n"), std::string::npos);
  EXPECT_NE(report.find("rasters = 150 papersize =  maximize = -1 font = -1\n"), std::string::npos);

  // The sequence template named the document (and the command, "true",
  // ran on it).
  const std::string doc = vxtest::read_file(dir + "/pic.001.ps");
  ASSERT_FALSE(doc.empty());
  // rfind from position 0 can match only at the start, so this tests how the document begins.
  EXPECT_EQ(doc.rfind("%!PS-Adobe-2.1 EPSF-2.0\n", 0), 0u);
  EXPECT_NE(doc.find("%%Title: (A \\(title\\))\n"), std::string::npos);
  EXPECT_NE(doc.find("/PVer 1 def\n"), std::string::npos);
  EXPECT_EQ(doc.find("%%BeginResource"), std::string::npos);  // dropped below level 3
  EXPECT_NE(doc.find("/old-prolog-line true def\n"), std::string::npos);
  EXPECT_NE(doc.find("/Bu {Pc Pc} def\n"), std::string::npos);
  EXPECT_NE(doc.find("% setup line from the host\n"), std::string::npos);
  EXPECT_NE(doc.find("/bw false\n def\n"), std::string::npos);
  EXPECT_NE(doc.find("/RastersPerInch 150 def\n"), std::string::npos);
  EXPECT_NE(doc.find("/PointSize 11.5 def\n"), std::string::npos);
  EXPECT_NE(doc.find("/Fonts [\n\t/Helvetica\n\t/Courier\n] def\n"), std::string::npos);
  EXPECT_NE(doc.find("/GColors [\n\t0.25\n\t0.75\n] def\n"), std::string::npos);
  // A row of several values gets brackets of its own, whereas the one-column table above is
  // written as bare numbers.
  EXPECT_NE(doc.find("/IColors [\n\t[ 1 0.5 0 ]\n] def\n"), std::string::npos);
  EXPECT_NE(doc.find("/BackIdx false def\n/BColor [ [ 0.9 0.9 0.8 ] ] def\n"), std::string::npos);
  // A 6 by 4 inch figure centred in the 612 by 792 point region.
  EXPECT_NE(doc.find("%%BoundingBox: 90 252 523 541\n"), std::string::npos);
  EXPECT_NE(doc.find("/Landscape false def\n"), std::string::npos);
}

// The order matters: the colour is sent first and the index after it, so the index has something
// to replace. The document must then name index 4 and carry no /BColor at all.
TEST(PrintgraphParameters, BackgroundColourIndexReleasesTheColour) {
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  Driver d(o);
  const float no_pause[1] = {0};
  d.init_with(no_pause);
  const float x[2] = {0.2f, 0.8f}, y[2] = {0.2f, 0.8f};
  d.lines(x, y);
  std::string region;
  for (const float v : {0.0f, 0.0f, 612.0f, 792.0f}) region += real_bytes(v);
  ASSERT_EQ(d.ps_param('r', region), 'z');
  ASSERT_EQ(d.ps_param('c', matrix('b', 1, 3, {0.9f, 0.9f, 0.8f})), 'z');
  ASSERT_EQ(d.ps_param('a', int_bytes(4)), 'z');
  // All thirteen words are present, so this string is obeyed: the ninth names the method and the
  // eleventh the output file.
  ASSERT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 postscript '' doc.ps '' ''"), 's');
  const std::string doc = vxtest::read_file(dir + "/doc.ps");
  EXPECT_NE(doc.find("/BackIdx true def\n/BackCol 4 def\n"), std::string::npos);
  EXPECT_EQ(doc.find("/BColor"), std::string::npos);
}

}  // namespace
