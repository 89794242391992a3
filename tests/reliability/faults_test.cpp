// Faults around the real driver process: memory exhausted while recording,
// a current directory where nothing can be created, interrupts at random
// moments, the host closing its reply pipe, end of input inside every kind
// of request body.  After each fault the next request must get its reply.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/client/client.h"
#include "host/formats/pcl_reader.h"
#include "host/cli/postscript_settings.h"
#include "support/driver_fixture.h"

namespace {

namespace fs = std::filesystem;
using vxhost::Driver;

// Device parameters without the new-frame pause.
const float kNoPause[4] = {0, 1, 24, -470};

// Initialised as a host does before it may ask for PostScript.
void start(Driver& d) {
  std::string error;
  ASSERT_TRUE(vxtest::init_for_printgraph(d, error)) << error;
}

vxhost::DriverOptions options_in(const std::string& dir) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  return o;
}

std::string without_dates(const std::string& ps) {
  std::string out;
  std::size_t pos = 0;
  while (pos < ps.size()) {
    std::size_t end = ps.find('\n', pos);
    if (end == std::string::npos) end = ps.size();
    const std::string line = ps.substr(pos, end - pos);
    if (line.rfind("%%CreationDate", 0) != 0) out += line + "\n";
    pos = end + 1;
  }
  return out;
}

std::vector<float> ramp(int n, float scale) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = scale * static_cast<float>(i % 97) / 97.0f;
  return v;
}

// Wire images of ints and reals, for bodies built by hand.
std::string ints(std::initializer_list<std::int32_t> v) {
  std::string s;
  for (std::int32_t i : v) s.append(reinterpret_cast<const char*>(&i), 4);
  return s;
}

std::string reals(std::initializer_list<float> v) {
  std::string s;
  for (float f : v) s.append(reinterpret_cast<const char*>(&f), 4);
  return s;
}

// ---- memory exhausted ----

// A device code that leaves a BATCH driver in the background.
const float kBackground[4] = {0, 1, 24, -240};

void start_background(Driver& d) {
  d.init_with(kBackground);
  std::string error;
  ASSERT_TRUE(vxhost::send_postscript_settings(d, vxhost::PostScriptSettings{}, error)) << error;
}

// A request whose body fits but whose recording needs more memory than is
// left (a brush: the entry's copies and plot state): the request is aborted
// with the message, and the list is the one it was.
TEST(MemoryExhausted, RecordingAbortsAndLeavesTheListAsItWas) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = options_in(dir);
  o.address_space_limit = 320L << 20;
  Driver d(o);
  start(d);
  const float x[3] = {0.1f, 0.5f, 0.9f}, y[3] = {0.2f, 0.8f, 0.2f};
  ASSERT_EQ(d.lines(x, y).reply, 'L');
  const std::string before = "-1 -1 0 -1 -1 0 0 0 postscript '' before.ps '' ''";
  ASSERT_EQ(d.printgraph(before), 's');

  // 144 MB of body, then 288 MB more for the record.
  EXPECT_EQ(vxtest::brush_square(d, 6000), 'A');
  EXPECT_TRUE(d.wait_terminal("Out of memory. Restart TALVEX.\n"));
  EXPECT_EQ(d.sync(), 'W');

  const std::string after = "-1 -1 0 -1 -1 0 0 0 postscript '' after.ps '' ''";
  ASSERT_EQ(d.printgraph(after), 's');
  const std::string a = vxtest::read_file(dir + "/before.ps");
  const std::string b = vxtest::read_file(dir + "/after.ps");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(without_dates(a), without_dates(b));
  EXPECT_LT(b.size(), 1u << 20);
  fs::remove_all(dir);
}

// The display list takes a polyline's buffers over: a body of 200 MB is
// recorded under a limit that has no room for a second copy of it.
TEST(MemoryExhausted, PolylineIsRecordedWithoutACopy) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  vxhost::DriverOptions o = vxtest::driver_options();
  o.address_space_limit = 320L << 20;
  o.env_set = {"BATCH=1"};  // recorded, not drawn: the terminal stays quiet
  Driver d(o);
  start_background(d);
  const std::vector<float> big(25'000'000, 0.5f);
  EXPECT_EQ(d.lines(big, big).reply, 'L');
  EXPECT_EQ(d.sync(), 'W');
  EXPECT_EQ(d.terminal_output().find("Out of memory"), std::string::npos);
}

// The display list takes a text's buffer over as well: a text of 200 MB
// ("Hello" and then zero bytes, which end it on the page) is recorded under
// a limit that has no room for a second copy of it, and a LaserJet
// printgraph of the page afterwards draws it.
TEST(MemoryExhausted, TextIsRecordedWithoutACopy) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = options_in(dir);
  o.address_space_limit = 320L << 20;
  o.env_set = {"BATCH=1"};  // recorded, not drawn: the terminal stays quiet
  Driver d(o);
  const float device[1] = {0};  // the default device: a figure the page can hold
  d.init_with(device);
  {
    std::string text(200L << 20, '\0');
    text.replace(0, 5, "Hello");
    EXPECT_EQ(d.text(0.5f, 0.5f, 0.5f, text).reply, 'T');
  }
  EXPECT_EQ(d.sync(), 'W');
  EXPECT_EQ(d.terminal_output().find("Out of memory"), std::string::npos);
  ASSERT_EQ(d.printgraph("0 -1 0 75 -1 0 0 0 laserjet '' text.lj '' letter"), 's');
  vxhost::PclPage page;
  std::string error;
  ASSERT_TRUE(vxhost::decode_pcl(vxtest::read_file(dir + "/text.lj"), page, error)) << error;
  EXPECT_EQ(page.pages, 1) << "the page holds the text";
  EXPECT_NE(std::count(page.ink.begin(), page.ink.end(), 1), 0);
  fs::remove_all(dir);
}

// Brushes sent until memory is gone, with shrinking sizes: every one is
// recorded or aborted (each abort leaves room for a body of the next, smaller
// size, so the stream stays in step throughout).
void fill_memory_with_brushes(Driver& d) {
  int aborted = 0;
  for (int k = 2048; k >= 16; k /= 2) {
    for (int tries = 0; tries < 64; ++tries) {
      const char reply = vxtest::brush_square(d, k);
      ASSERT_TRUE(reply == 'b' || reply == 'A') << "k " << k << " reply " << reply;
      ASSERT_EQ(d.sync(), 'W');
      if (reply == 'A') {
        ++aborted;
        break;
      }
    }
  }
  EXPECT_GT(aborted, 0);
}

vxhost::DriverOptions full_memory_options(const std::string& dir) {
  vxhost::DriverOptions o = options_in(dir);
  o.address_space_limit = 192L << 20;
  o.env_set = {"BATCH=1"};  // the device code below draws all the same
  return o;
}

// With the list filled until memory is gone, a new page still succeeds (the
// finished page makes room for its snapshot), and the driver stays in step.
TEST(MemoryExhausted, NewPageWithMemoryFullStaysInStep) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string dir = vxtest::scratch_dir();
  Driver d(full_memory_options(dir));
  start(d);
  fill_memory_with_brushes(d);
  EXPECT_EQ(d.eject(), 'E');
  EXPECT_EQ(d.sync(), 'W');
  // Once the page is new, memory is back and drawing goes on.
  const float x[2] = {0.1f, 0.9f};
  EXPECT_EQ(d.lines(x, x).reply, 'L');
  EXPECT_EQ(vxtest::brush_square(d, 1024), 'b');
  EXPECT_TRUE(d.wait_terminal("Out of memory. Restart TALVEX.\n"));
  fs::remove_all(dir);
}

// A PostScript document from its first line to its end.
bool whole_document(const std::string& ps) {
  return ps.rfind("%!PS", 0) == 0 && ps.find("%%EOF") != std::string::npos;
}

// A printgraph with memory full completes or is abandoned; when abandoned,
// its file is closed and named, and once memory is back the next printgraph
// with the same settings makes a whole document.
TEST(MemoryExhausted, PrintgraphWithMemoryFullStaysInStep) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string dir = vxtest::scratch_dir();
  Driver d(full_memory_options(dir));
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  fill_memory_with_brushes(d);
  const std::string opts = "-1 -1 0 -1 -1 0 0 0 postscript '' full.ps '' ''";
  const char reply = d.printgraph(opts);
  EXPECT_TRUE(reply == 's' || reply == 'A') << reply;
  EXPECT_EQ(d.sync(), 'W');
  if (reply == 'A') {
    EXPECT_TRUE(d.wait_terminal("Printgraph abandoned: \"full.ps\" is incomplete.\n"));
  }
  ASSERT_EQ(d.eject(), 'E');  // the memory is back
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  ASSERT_EQ(d.printgraph(opts), 's');
  EXPECT_TRUE(whole_document(vxtest::read_file(dir + "/full.ps")));
  fs::remove_all(dir);
}

// A printgraph that runs out of memory half way (writing a font name that
// fills half the memory) is abandoned: "A", the message, its file closed as
// it stands and named; the next printgraph makes a whole document.
TEST(MemoryExhausted, AbandonedPrintgraphClosesAndNamesItsFile) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = options_in(dir);
  o.address_space_limit = 256L << 20;
  Driver d(o);
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  auto fonts = [&](const std::string& name) {
    return d.ps_param('f', ints({1, static_cast<std::int32_t>(name.size() + 1)}) + name + std::string(1, '\0'));
  };
  ASSERT_EQ(fonts(std::string(150L << 20, 'F')), 'z');
  const std::string opts = "-1 -1 0 -1 -1 0 0 0 postscript '' half.ps '' ''";
  EXPECT_EQ(d.printgraph(opts), 'A');
  EXPECT_TRUE(d.wait_terminal("Out of memory. Restart TALVEX.\nPrintgraph abandoned: \"half.ps\" is incomplete.\n"));
  const std::string half = vxtest::read_file(dir + "/half.ps");
  EXPECT_EQ(half.rfind("%!PS", 0), 0u);
  EXPECT_FALSE(whole_document(half));
  EXPECT_EQ(d.sync(), 'W');

  ASSERT_EQ(fonts("Times-Roman"), 'z');
  ASSERT_EQ(d.printgraph(opts), 's');
  EXPECT_TRUE(whole_document(vxtest::read_file(dir + "/half.ps")));
  fs::remove_all(dir);
}

// The same for a printgraph appended to a document: the new document was
// written beside the old one, so it goes, and the old document keeps its
// name and every byte.
TEST(MemoryExhausted, AnAbandonedAppendLeavesTheOldDocumentAsItWas) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = options_in(dir);
  o.address_space_limit = 256L << 20;
  Driver d(o);
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  ASSERT_EQ(d.ps_param('l', "a" + ints({1})), 'z');
  const std::string opts = "-1 -1 0 -1 -1 0 0 0 postscript '' old.ps '' ''";
  ASSERT_EQ(d.printgraph(opts), 's');
  const std::string old = vxtest::read_file(dir + "/old.ps");
  ASSERT_TRUE(whole_document(old));

  auto fonts = [&](const std::string& name) {
    return d.ps_param(
        'f', ints({1, static_cast<std::int32_t>(name.size() + 1)}) + name + std::string(1, '\0'));
  };
  ASSERT_EQ(fonts(std::string(150L << 20, 'F')), 'z');
  EXPECT_EQ(d.printgraph(opts), 'A');
  EXPECT_TRUE(d.wait_terminal(
      "Out of memory. Restart TALVEX.\nPrintgraph abandoned: \"old.ps\" is left as it was.\n"));
  EXPECT_EQ(vxtest::read_file(dir + "/old.ps"), old);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"old.ps"});

  ASSERT_EQ(fonts("Times-Roman"), 'z');
  ASSERT_EQ(d.printgraph(opts), 's');
  const std::string appended = vxtest::read_file(dir + "/old.ps");
  EXPECT_TRUE(whole_document(appended));
  EXPECT_NE(appended.find("%%Pages: 2\n"), std::string::npos);
  fs::remove_all(dir);
}

// Requests whose body fits under the limit once, where a second copy of it
// would not.  Copies that are gone serve the request; allocations that are
// still needed abort it with the message.  Either way nothing escapes the
// request and the next one is served.
TEST(MemoryExhausted, NoAllocationFailureEscapesARequest) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string big(150L << 20, 'x');
  struct Case {
    const char* name;
    long limit_mb;
    std::function<char(Driver&)> send;
    char reply;
    const char* message;
  };
  const Case cases[] = {
      // The option string is read once; its words are the copy that fails.
      {"printgraph options", 256, [&](Driver& d) { return d.printgraph(big); }, 'A',
       "Out of memory. Restart TALVEX.\n"},
      // Read once; the deferred writer keeps the name it opens.
      {"deferred file name", 256, [&](Driver& d) { return d.defer(2, big); }, 'A',
       "Out of memory. Restart TALVEX.\n"},
      {"title", 256, [&](Driver& d) { return d.ps_string_param('t', big); }, 'z', nullptr},
      {"prolog line", 256, [&](Driver& d) { return d.ps_list('p', {big}); }, 'z', nullptr},
      // The table of lines is sized from the count before any line is read;
      // refused, the lines (here all empty) are read and dropped.
      {"prolog line count", 64,
       [&](Driver& d) { return d.ps_param('A', "p" + ints({1 << 21}) + std::string(4L << 21, '\0')); }, 'A',
       "Out of memory. Restart TALVEX.\n"},
      // The items are read once; the listing written to the terminal is the
      // second copy.
      {"menu item", 256, [&](Driver& d) { return d.menu({"Title", big}).reply; }, 'A',
       "Out of memory. Restart TALVEX.\n"},
      // 2^22 vertices: 32 MB of body and as much converted, then the ReGIS
      // text of the whole polygon.
      {"polygon text", 100,
       [&](Driver& d) {
         const std::vector<float> v = ramp(1 << 22, 1.0f);
         return d.polygon(v, v).reply;
       },
       'A', "Out of memory. Restart TALVEX.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = vxtest::scratch_dir();
    vxhost::DriverOptions o = options_in(dir);
    o.address_space_limit = c.limit_mb << 20;
    Driver d(o);
    d.init_with(kNoPause);
    EXPECT_EQ(c.send(d), c.reply);
    if (c.message != nullptr) {
      EXPECT_TRUE(d.wait_terminal(c.message));
    }
    EXPECT_EQ(d.sync(), 'W');
    const float x[2] = {0.1f, 0.9f};
    EXPECT_EQ(d.lines(x, x).reply, 'L');
    EXPECT_EQ(d.terminal_output().find("terminate"), std::string::npos);
    d.close_requests();
    EXPECT_EQ(d.wait_exit(), 0);
    fs::remove_all(dir);
  }
}

// Bytes that are plainly requests when taken as commands: a bad command
// byte ("Bad operation to device driver: ?.") and a "C" that creates the
// file "stray".  A body made of them shows at once when any of it is run.
std::string runnable(std::size_t n) {
  const std::string pattern = "?C" + ints({2, 5}) + "stray";
  std::string s;
  s.reserve(n);
  while (s.size() < n) s += pattern;
  s.resize(n);
  return s;
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// With the display list filling memory (polylines until one cannot be
// held), a body that cannot be held is read to its end and dropped: the
// message at once, then "A" once the body is in, and no byte of it is ever
// taken as a request, whatever fields follow the array that failed.
TEST(MemoryExhausted, BodiesThatCannotBeHeldAreReadAndDropped) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = options_in(dir);
  o.address_space_limit = 64L << 20;
  o.env_set = {"BATCH=1"};  // recorded, not drawn
  Driver d(o);
  d.init_with(kBackground);

  // 20,000 points a polyline until the list has taken the memory.
  const std::vector<float> v = ramp(20'000, 1.0f);
  int drawn = 0;
  char reply = 'L';
  while (reply == 'L' && drawn < 5000) {
    reply = d.lines(v, v).reply;
    if (reply == 'L') ++drawn;
  }
  ASSERT_EQ(reply, 'A') << "memory never ran out";
  EXPECT_GT(drawn, 10);
  ASSERT_EQ(d.sync(), 'W');

  const std::int32_t k = 1 << 18;  // 1 MB of reals: more than is left
  const std::size_t kb = static_cast<std::size_t>(k);
  const std::string small_image_axis = ints({2}) + reals({0, 1});
  const std::string range = reals({0, 10, -999});
  const std::string labels = ints({512 * 3}) + repeated(ints({3}) + "??x", 512);
  const std::string selected = repeated(ints({1}), 512);
  const std::string table = ints({512, 512}) + runnable(4 * 512 * 512);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"polyline", "L" + ints({k}) + runnable(8 * kb)},
      {"points", "P" + ints({k}) + runnable(8 * kb)},
      {"polygon", "G" + ints({k}) + runnable(8 * kb)},
      {"segments", "S" + ints({k}) + runnable(16 * kb)},
      {"text", "T" + ints({4 * k}) + reals({0.5f, 0.5f, 0}) + runnable(4 * kb)},
      {"parameter changes", "D" + ints({k}) + runnable(4 * kb)},
      {"deferred file name", "C" + ints({2, 4 * k}) + runnable(4 * kb)},
      {"image boundaries", "i" + ints({k}) + runnable(4 * kb) + small_image_axis + ints({1}) + reals({5}) + range},
      {"image values", "i" + small_image_axis + small_image_axis + ints({k}) + runnable(4 * kb) + range},
      {"colour map", "c" + ints({k}) + runnable(16 * kb)},
      {"printgraph options", "s" + ints({4 * k}) + runnable(4 * kb)},
      {"device hook", "h" + ints({7, k}) + runnable(4 * kb) + ints({2, 1, 2})},
      {"brush", "b" + table + ints({0, 0}) + labels + labels + selected},
      {"spin", "r" + table + labels + "x" + selected},
      {"menu items", "zm" + ints({2, 4 * k + 6, 6, 4 * k}) + "Title" + std::string(1, '\0') + runnable(4 * kb)},
      // The lengths themselves cannot be held: their total still tells how
      // many bytes of items follow.
      {"menu lengths", "zm" + ints({k, k}) + repeated(ints({1}), kb) + runnable(kb)},
      {"prolog line", "zpAp" + ints({1, 4 * k}) + runnable(4 * kb)},
      {"prolog line table", "zpAp" + ints({k}) + repeated(ints({2}) + "??", kb)},
      {"font names", "zpf" + ints({2, 4 * k}) + runnable(4 * kb) + ints({3}) + "??x"},
      {"colour table", "zpci" + ints({k / 4, 4}) + runnable(4 * kb)},
      {"title", "zpt" + ints({4 * k}) + runnable(4 * kb)},
      {"file name template", "zpo" + ints({4 * k}) + runnable(4 * kb)},
      {"print command", "zpC" + ints({4 * k}) + runnable(4 * kb)},
  };
  const std::string message = "Out of memory. Restart TALVEX.\n";
  const std::string wrap_up = "\x1b[;r";  // the last bytes of the "m" "t" reply's drawing
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.clear_terminal();
    // The room is refused within the first bytes: the message comes at
    // once, the reply not before the whole body has been read.
    const std::size_t head = 64;
    d.send(c.bytes.data(), head);
    EXPECT_TRUE(d.wait_terminal(message));
    EXPECT_FALSE(d.reply_ready(50));
    d.send(c.bytes.data() + head, c.bytes.size() - head);
    EXPECT_EQ(d.read_byte(60000), 'A');
    // The next request is the next one served.
    const Driver::Mode m = d.mode('t');
    EXPECT_EQ(m.reply, 'm');
    EXPECT_EQ(m.mode, 't');
    ASSERT_TRUE(d.wait_terminal(wrap_up));
    const std::string out = d.terminal_output();
    EXPECT_EQ(occurrences(out, message), 1u);
    EXPECT_EQ(out.find("Bad operation"), std::string::npos);
    EXPECT_EQ(out.find("Deferred Graphics"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir + "/stray"));
  }
  // A new page gives the memory back, and drawing goes on.
  EXPECT_EQ(d.eject(), 'E');
  EXPECT_EQ(d.lines(v, v).reply, 'L');
  d.close_requests();
  EXPECT_EQ(d.wait_exit(), 0);
  EXPECT_FALSE(fs::exists(dir + "/stray"));
  fs::remove_all(dir);
}

// ---- a current directory where no file can be created ----

// Even root cannot create files in /proc, so it stands in for a directory
// without write permission (which does not bind root).
const char* const kNoCreateDir = "/proc";

std::set<std::string> tmp_entries() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator("/tmp")) names.insert(e.path().string());
  return names;
}

TEST(UnwritableDirectory, PostScriptGoesToTmp) {
  Driver d(options_in(kNoCreateDir));
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  const auto before = tmp_entries();
  ASSERT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 postscript '' out.ps '' ''"), 's');
  EXPECT_TRUE(d.wait_terminal(
      "cannot open file 'out.ps' in current directory\nwill try to open file in /tmp.\n"));
  std::vector<std::string> created;
  for (const auto& name : tmp_entries())
    if (!before.count(name) && name.rfind("/tmp/ps.out.", 0) == 0) created.push_back(name);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_NE(vxtest::read_file(created[0]).find("%!PS"), std::string::npos);
  fs::remove(created[0]);
  EXPECT_EQ(d.sync(), 'W');
}

TEST(UnwritableDirectory, LaserJetGoesToTmp) {
  const std::string name = "vxfault-" + std::to_string(::getpid()) + ".lj";
  fs::remove("/tmp/" + name);
  Driver d(options_in(kNoCreateDir));
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  ASSERT_EQ(d.printgraph("-1 -1 0 75 -1 0 0 0 laserjet '' " + name + " '' ''"), 's');
  EXPECT_TRUE(d.wait_terminal("Cannot open file '" + name +
                              "' in current directory. Will try to open a file in /tmp.\n"));
  EXPECT_EQ(vxtest::read_file("/tmp/" + name).substr(0, 2), "\033E");
  fs::remove("/tmp/" + name);
  EXPECT_EQ(d.sync(), 'W');
}

TEST(UnwritableDirectory, DeferredFileAborts) {
  Driver d(options_in(kNoCreateDir));
  start(d);
  EXPECT_EQ(d.defer(2, "session.dgf"), 'A');
  EXPECT_TRUE(d.wait_terminal("Error: Cannot open deferred graphics file\n"));
  const float x[2] = {0.1f, 0.9f};
  EXPECT_EQ(d.lines(x, x).reply, 'L');
}

// ---- interrupts at random moments ----

// Long drawings and redraws are interrupted at random moments: the reply is
// the request's own (it ended first) or "B", never anything else, and the
// next request is served.  A printgraph is not bracketed: it completes.
TEST(Interrupts, AtRandomMomentsTheDriverStaysInStep) {
  const std::string dir = vxtest::scratch_dir();
  Driver d(options_in(dir));
  start(d);
  const std::vector<float> x = ramp(40000, 1.0f), y = ramp(40000, 0.9f);
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> wait_us(0, 20000);
  int interrupted = 0;
  for (int round = 0; round < 24; ++round) {
    const int kind = round % 3;
    char expected = 'L';
    if (kind == 0) {
      d.send_byte('L');
      d.send_int(static_cast<std::int32_t>(x.size()));
      d.send_reals(x);
      d.send_reals(y);
    } else if (kind == 1) {
      expected = 'd';
      d.send_byte('d');
    } else {
      expected = 's';
      const std::string opts = "-1 -1 0 -1 -1 0 0 0 postscript '' pg" + std::to_string(round) + ".ps '' ''";
      d.send_byte('s');
      d.send_int(static_cast<std::int32_t>(opts.size()));
      d.send(opts.data(), opts.size());
    }
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us(rng)));
    d.interrupt();
    const char reply = d.read_byte(30000);
    if (kind == 2) {
      EXPECT_EQ(reply, 's') << "round " << round;
    } else {
      EXPECT_TRUE(reply == expected || reply == 'B') << "round " << round << " reply " << reply;
    }
    if (reply == 'L') {
      d.read_real();
      d.read_real();
    }
    interrupted += reply == 'B';
    ASSERT_EQ(d.sync(), 'W') << "round " << round;
    if (kind == 2) {
      const std::string ps = vxtest::read_file(dir + "/pg" + std::to_string(round) + ".ps");
      EXPECT_NE(ps.find("%%EOF"), std::string::npos) << "round " << round;
    }
  }
  EXPECT_GT(interrupted, 0);
  fs::remove_all(dir);
}

// ---- the host stops reading replies ----

// The driver's next reply meets a closed pipe and SIGPIPE ends it, as for any
// process whose reader has gone: it cannot stay in step with a host that no
// longer listens.  What it wrote before is kept: the deferred file holds the
// records up to the last request served.
TEST(ClosedReplies, TheNextReplyEndsTheDriverAndTheDeferredFileIsKept) {
  const std::string dir = vxtest::scratch_dir();
  Driver d(options_in(dir));
  start(d);
  ASSERT_EQ(d.defer(2, dir + "/kept.dgf"), 'C');
  const float x[2] = {0.125f, 0.875f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  d.close_replies();
  d.send_byte('L');
  d.send_int(2);
  d.send_reals(x);
  d.send_reals(x);
  const int status = d.wait_exit(10000);
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_NE(vxtest::read_file(dir + "/kept.dgf").find(".125"), std::string::npos);
  fs::remove_all(dir);
}

// ---- end of input inside a body ----

struct Body {
  const char* name;
  char reply;  // first reply byte expected; 0 for "I" and "M" (no ack)
  std::string bytes;
};

std::vector<Body> bodies() {
  const std::string opts = "-1 -1 0 -1 -1 0 0 0 postscript '' eof.ps '' ''";
  return {
      {"lines", 'L', "L" + ints({3}) + reals({0.1f, 0.5f, 0.9f, 0.1f, 0.9f, 0.1f})},
      {"points", 'P', "P" + ints({2}) + reals({0.1f, 0.5f, 0.2f, 0.6f})},
      {"polygon", 'G', "G" + ints({3}) + reals({0.1f, 0.5f, 0.9f, 0.1f, 0.9f, 0.1f})},
      {"segments", 'S', "S" + ints({1}) + reals({0.1f, 0.2f, 0.8f, 0.9f})},
      {"text", 'T', "T" + ints({5}) + reals({0.5f, 0.5f, 0.0f}) + "Hello"},
      {"diff", 'D', "D" + ints({4}) + reals({14, 2, 10, 3})},
      {"defer", 'C', "C" + ints({2, 8}) + "eof1.dgf"},
      {"printgraph", 's', "s" + ints({static_cast<std::int32_t>(opts.size())}) + opts},
      {"image", 'i', "i" + ints({2}) + reals({0.1f, 0.9f}) + ints({2}) + reals({0.1f, 0.9f}) + ints({4}) +
                         reals({1, 2, 3, 4}) + reals({0, 5, -1})},
      {"colour", 'c', "c" + ints({1, 1, 2, 3, 4})},
      {"hook", 'h', "h" + ints({1, 2, 5, 6, 1, 7})},
      {"mode", 'm', "mt"},
      {"brush", 'b', "b" + ints({1, 1}) + reals({1}) + ints({0, 0, 1, 1}) + "a" + ints({1, 1}) + "b" + ints({1})},
      {"spin", 'r', "r" + ints({1, 1}) + reals({1}) + ints({1, 1}) + "a" + "x" + ints({1})},
      {"discard", 'z', "zl" + ints({3}) + "abc"},
      {"init", 0, "M" + ints({4}) + reals({0, 1, 24, -470})},
  };
}

// Each body cut after every byte: the driver replies to what it got (a short
// body reads as zeros; a request that cannot be served aborts) and then ends
// at the next command read, with status 0.
TEST(EndOfInput, InsideEveryKindOfBody) {
  const std::string dir = vxtest::scratch_dir();
  for (const Body& body : bodies()) {
    for (std::size_t cut = 1; cut < body.bytes.size(); cut += (cut < 12 ? 1 : 7)) {
      SCOPED_TRACE(std::string(body.name) + " cut at " + std::to_string(cut));
      Driver d(options_in(dir));
      if (body.reply != 0) d.init_with(kNoPause);
      d.send(body.bytes.data(), cut);
      d.close_requests();
      std::string replies;
      try {
        for (;;) replies.push_back(d.read_byte(10000));
      } catch (const vxhost::ProtocolError&) {
      }
      const int status = d.wait_exit(10000);
      ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
      EXPECT_EQ(WEXITSTATUS(status), 0);
      if (body.reply == 0) {
        EXPECT_EQ(replies.size(), 800u);
      } else {
        ASSERT_FALSE(replies.empty());
        // "m" without its mode byte reads a zero byte: a bad mode, aborted.
        const char expected = (body.reply == 'm' && cut == 1) ? 'A' : body.reply;
        EXPECT_EQ(replies[0], expected);
      }
    }
  }
  fs::remove_all(dir);
}

// A request cut by end of input, as the driver is left with it: the reply
// bytes, everything it wrote on the terminal and the deferred file it had
// open.
struct CutRun {
  std::string replies, terminal, deferred;
};

CutRun run_with_deferred_file(const std::string& dir, const std::string& bytes) {
  CutRun run;
  {
    Driver d(options_in(dir));
    // Text on the first two lines only: the rest of the screen is the figure.
    const float device[4] = {0, 1, 2, -470};
    d.init_with(device);
    EXPECT_EQ(d.defer(2, "cut.dgf"), 'C');
    d.send(bytes.data(), bytes.size());
    d.close_requests();
    try {
      for (;;) run.replies.push_back(d.read_byte(10000));
    } catch (const vxhost::ProtocolError&) {
    }
    const int status = d.wait_exit(10000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The driver has ended: waiting for a text it never wrote returns once
    // the terminal's end is seen, with everything it did write collected.
    EXPECT_FALSE(d.wait_terminal(std::string("\0\0never written", 15)));
    run.terminal = d.terminal_output();
  }
  run.deferred = vxtest::read_file(dir + "/cut.dgf");
  fs::remove(dir + "/cut.dgf");
  return run;
}

// A drawing request: its fixed fields after the command byte (the count
// first) and its arrays of n elements each.
struct DrawingBody {
  const char* name;
  std::string bytes;  // the whole request, command byte first
  std::size_t fixed;  // bytes of the count and the other fixed fields
  std::size_t arrays, element;
  std::int32_t n;
  long unit = 1;  // elements that take effect together (the pairs of "D")
};

// The elements every array received when the request is cut after `cut`
// bytes, and the same request sent whole with just those elements (the
// fixed fields as far as they arrived, the rest zero).
std::string whole_request_of_what_arrived(const DrawingBody& b, std::size_t cut, long& m) {
  const std::string got = b.bytes.substr(1, cut - 1);
  const long after_fixed = static_cast<long>(got.size()) - static_cast<long>(b.fixed);
  m = b.n;
  for (std::size_t j = 0; j < b.arrays; ++j) {
    const long avail = after_fixed - static_cast<long>(j * static_cast<std::size_t>(b.n) * b.element);
    m = std::min(m, avail <= 0 ? 0L : std::min<long>(b.n, avail / static_cast<long>(b.element)));
  }
  std::string fixed = got.substr(0, std::min(got.size(), b.fixed));
  fixed.resize(b.fixed, '\0');
  std::string request = b.bytes.substr(0, 1) + ints({static_cast<std::int32_t>(m)}) + fixed.substr(4);
  for (std::size_t j = 0; j < b.arrays; ++j)
    request += b.bytes.substr(1 + b.fixed + j * static_cast<std::size_t>(b.n) * b.element,
                              static_cast<std::size_t>(m) * b.element);
  return request;
}

// A drawing request cut after every byte draws on the terminal and records
// in the deferred file exactly what the same request sent whole with the
// elements that arrived does: the points that came, and nothing for the
// ones that never came (no zeros, no stale values).  The reply is the same
// too.  Requests of different elements draw differently, so the comparison
// sees the elements.
TEST(EndOfInput, ACutBodyDrawsAndRecordsExactlyWhatArrived) {
  const std::string dir = vxtest::scratch_dir();
  const DrawingBody bodies[] = {
      {"lines", "L" + ints({3}) + reals({0.1f, 0.5f, 0.9f, 0.2f, 0.8f, 0.3f}), 4, 2, 4, 3},
      {"points", "P" + ints({3}) + reals({0.1f, 0.5f, 0.9f, 0.2f, 0.8f, 0.3f}), 4, 2, 4, 3},
      {"polygon", "G" + ints({4}) + reals({0.1f, 0.5f, 0.9f, 0.6f, 0.2f, 0.8f, 0.3f, 0.1f}), 4, 2, 4, 4},
      {"segments", "S" + ints({2}) + reals({0.1f, 0.3f, 0.2f, 0.4f, 0.6f, 0.8f, 0.7f, 0.9f}), 4, 4, 4, 2},
      {"text", "T" + ints({5}) + reals({0.25f, 0.5f, 0.0f}) + "Hello", 16, 1, 1, 5},
      {"diff", "D" + ints({4}) + reals({14, 2, 15, 3}), 4, 1, 4, 4, 2},
  };
  for (const DrawingBody& b : bodies) {
    std::map<std::string, CutRun> whole;  // by the request sent whole
    std::map<long, std::string> effect_of;  // by the units that arrived
    for (std::size_t cut = 1; cut < b.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(b.name) + " cut at " + std::to_string(cut));
      long m = 0;
      const std::string request = whole_request_of_what_arrived(b, cut, m);
      if (!whole.count(request)) whole[request] = run_with_deferred_file(dir, request);
      const CutRun& want = whole[request];
      const CutRun got = run_with_deferred_file(dir, b.bytes.substr(0, cut));
      EXPECT_EQ(got.replies, want.replies);
      EXPECT_EQ(got.terminal, want.terminal);
      EXPECT_EQ(got.deferred, want.deferred);
      effect_of[m / b.unit] = want.terminal + want.deferred;
    }
    // Each number of units that can arrive (all but the last) has an
    // effect of its own.
    std::set<std::string> effects;
    for (const auto& [units, effect] : effect_of) effects.insert(effect);
    EXPECT_EQ(effects.size(), effect_of.size()) << b.name;
    EXPECT_EQ(effect_of.size(), static_cast<std::size_t>((b.n - 1) / b.unit + 1)) << b.name;
  }
  fs::remove_all(dir);
}

// Bodies that end long before their counts: the request is served with what
// arrived, at once, without filling or drawing the rest; the driver then
// ends at the next command read.
TEST(EndOfInput, HugeCountsAreCutToWhatArrived) {
  const std::string points(700, '\x10');
  struct Cut {
    const char* name;
    std::string bytes;
    char reply;
  };
  const Cut cuts[] = {
      {"polyline", "L" + ints({200'000'000}) + points, 'L'},
      {"segments", "S" + ints({200'000'000}) + points, 'S'},
      {"text", "T" + ints({1'000'000'000}) + reals({0.5f, 0.5f, 0}) + "Hello", 'T'},
      {"image", "i" + ints({300'000'000}) + points, 'i'},
      {"brush columns", "b" + ints({1, 300'000'000}) + points, 'b'},
      {"brush label text", "b" + ints({1, 1}) + reals({1}) + ints({0, 0, 1'000'000'000, 1}) + "a", 'b'},
      {"spin", "r" + ints({1, 300'000'000}) + points, 'r'},
      {"hook", "h" + ints({1, 500'000'000}) + points, 'h'},
      {"colour map", "c" + ints({500'000'000}) + points, 'c'},
      {"menu", "zm" + ints({2, 1'000'000'000, 6, 999'999'994}) + "Title" + std::string(1, '\0') + "x", 'z'},
      // Room for the table of lines is made first: on a machine that cannot
      // give it the request aborts, otherwise the reading stops at the end.
      {"prolog lines", "zpAp" + ints({0x7fffffff, 3}) + "ab", 'z'},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    const bool table_of_lines = c.bytes.rfind("zpA", 0) == 0;
    // The sanitizers' allocator ends the process where the system's refuses.
    if (table_of_lines && vxtest::built_with_sanitizer()) continue;
    Driver d(vxtest::driver_options());
    d.init_with(kNoPause);
    d.type("0\n");  // the answer to a menu
    d.send(c.bytes.data(), c.bytes.size());
    d.close_requests();
    const char reply = d.read_byte(10000);
    if (table_of_lines) {
      EXPECT_TRUE(reply == 'z' || reply == 'A') << reply;
    } else {
      EXPECT_EQ(reply, c.reply);
    }
    EXPECT_NE(d.wait_exit(10000), -1) << "still working after its input ended";
  }
}

// The device parameters that the set-up uses are read and the rest dropped:
// whatever the count, the reply is the block and the stream stays in step.
TEST(EndOfInput, InitialisationWithAnImpossibleCountRepliesWithTheBlock) {
  {
    Driver d(vxtest::driver_options());
    const std::string body = "M" + ints({0x7fffffff}) + reals({0, 1, 24, -125});
    d.send(body.data(), body.size());
    d.close_requests();
    vxhost::Block block{};
    d.read_exact(block.data(), 800, 10000);
    EXPECT_EQ(block[29], -125.0f);  // the device code came through
    EXPECT_EQ(d.wait_exit(10000), 0);
  }
  {
    Driver d(vxtest::driver_options());
    std::vector<float> params(5000, 7.0f);
    std::copy(kNoPause, kNoPause + 4, params.begin());
    d.send_byte('M');
    d.send_int(static_cast<std::int32_t>(params.size()));
    d.send_reals(params);
    vxhost::Block block{};
    d.read_exact(block.data(), 800, 10000);
    EXPECT_EQ(block[29], -470.0f);
    EXPECT_EQ(d.sync(), 'W');
  }
}

// Kilobytes of the process's resident set.
long resident_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// "Q" makes room for nmax points but writes them only as they are typed:
// while it waits for the first one, the 800 MB of room are not resident.
TEST(EndOfInput, ReadPointsWithAHugeLimitCommitsNothingBeforeInput) {
  Driver d(vxtest::driver_options());
  d.init_with(kNoPause);  // a device without the graphic cursor: typed input
  d.send_byte('Q');
  d.send_int(100'000'000);
  ASSERT_TRUE(d.wait_terminal("x,y: "));
  // (The sanitizers' allocator marks its blocks, which makes them resident.)
  if (!vxtest::built_with_sanitizer()) {
    const long rss = resident_kb(d.pid());
    EXPECT_GT(rss, 0);
    EXPECT_LT(rss, 64L << 10);
  }
  d.type("0.25 0.5\nno\n");
  ASSERT_EQ(d.read_byte(), 'Q');
  ASSERT_EQ(d.read_int(), 1);
  EXPECT_NEAR(d.read_real(), 0.25f, 0.01f);
  d.read_real();
  EXPECT_EQ(d.sync(), 'W');
}

// "q" gets its kind byte with a single read; at end of input that read
// fails and the request is aborted.
TEST(EndOfInput, LocatorWithoutItsKindAborts) {
  Driver d(vxtest::driver_options());
  start(d);
  d.send_byte('q');
  d.close_requests();
  EXPECT_EQ(d.read_byte(), 'A');
  EXPECT_EQ(d.wait_exit(), 0);
}

}  // namespace
