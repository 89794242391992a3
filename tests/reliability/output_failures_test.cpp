// Output files, print commands and the deferred file when things go wrong:
// a full file system, names and commands longer than the old fixed fields,
// the print job's descriptors, names that look like options, odd bytes in
// names, deferred files that cannot be opened for reading and writing, a
// driver started with standard descriptors closed, and standard input that
// cannot be read at the frame question.  Nothing may be lost, no failure
// may be reported as success, and nothing may run that nobody configured.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/client/client.h"
#include "printer/output_file.h"
#include "support/fd_capture.h"
#include "host/formats/deferred_reader.h"
#include "support/closing_fs.h"
#include "support/driver_fixture.h"
#include "support/small_disk.h"

namespace {

using vxtest::messages_of;
using vxtest::entries;
using vxtest::count_of;

namespace fs = std::filesystem;
using vxhost::Driver;

const float kX[2] = {0.1f, 0.9f};
const float kY[2] = {0.2f, 0.8f};

using vxtest::SmallDisk;

#define SKIP_WITHOUT_DISK(disk) \
  if (!(disk).mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs"

// The driver in dir, initialised as a host does before a printgraph.
std::unique_ptr<Driver> start_in(const std::string& dir, std::function<void()> in_child = {},
                                 std::vector<std::string> env = {}) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  o.in_child = std::move(in_child);
  o.env_set = std::move(env);
  auto d = std::make_unique<Driver>(o);
  std::string error;
  EXPECT_TRUE(vxtest::init_for_printgraph(*d, error)) << error;
  return d;
}

// A word of the option string in the quote it does not contain.
std::string word(const std::string& text) {
  const char q = text.find('\'') == std::string::npos ? '\'' : '"';
  return q + text + q;
}

std::string options(const std::string& method, int print, const std::string& command,
                    const std::string& file, const std::string& templ = "") {
  return "-1 -1 " + std::to_string(print) + " 75 -1 0 0 0 " + method + " " + word(command) + " " +
         word(file) + " " + word(templ) + " ''";
}

std::string wait_for_file(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    const std::string text = vxtest::read_file(path);
    if (!text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return vxtest::read_file(path);
}

struct Method {
  const char* name;
  const char* generated;  // the success message's start
};
const Method kMethods[] = {{"postscript", "Generated postscript file"},
                           {"laserjet", "Generated output file"},
                           {"pdf", "Generated PDF file"},
                           {"svg", "Generated SVG file"}};

// ---- write errors ----

// A printgraph whose file cannot be written completely: one message naming
// the file and the reason, no success message, the print command not run,
// the reply as usual and the driver in step.  A full tmpfs and /dev/full.
TEST(WriteErrors, APrintgraphThatCannotBeWrittenIsReportedAndNotPrinted) {
  SmallDisk disk("64k");
  const std::string marker_dir = vxtest::scratch_dir();
  for (const Method& m : kMethods) {
    struct Target {
      std::string dir, name;
    };
    std::vector<Target> targets = {{marker_dir, "/dev/full"}};
    if (disk.mounted()) {
      disk.fill();
      targets.push_back({disk.dir(), "plot.out"});
    } else {
      std::cout << "[ SKIPPED  ] full tmpfs case: needs root to mount one\n";
    }
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(m.name) + " " + t.name);
      auto d = start_in(t.dir);
      ASSERT_EQ(d->lines(kX, kY).reply, 'L');
      const std::string ran = marker_dir + "/RAN";
      ASSERT_EQ(d->printgraph(options(m.name, 1, "touch " + ran + ";true", t.name)), 's');
      EXPECT_EQ(d->sync(), 'W');
      const std::string said = messages_of(*d);
      EXPECT_EQ(count_of(said, "Error writing '" + t.name + "': No space left on device\n"), 1u)
          << said;
      EXPECT_EQ(said.find(m.generated), std::string::npos);
      EXPECT_EQ(said.find("executing command"), std::string::npos);
      EXPECT_FALSE(fs::exists(ran));
    }
  }
  fs::remove_all(marker_dir);
}

// Appending on a full disk: the new document cannot be completed, so the
// old one keeps its name and every byte.
TEST(WriteErrors, AFailedAppendKeepsTheOldDocument) {
  SmallDisk disk("512k");
  SKIP_WITHOUT_DISK(disk);
  auto d = start_in(disk.dir());
  std::string append_on;
  const std::int32_t one = 1;
  append_on.append("a").append(reinterpret_cast<const char*>(&one), 4);
  ASSERT_EQ(d->ps_param('l', append_on), 'z');
  ASSERT_EQ(d->lines(kX, kY).reply, 'L');
  ASSERT_EQ(d->printgraph(options("postscript", 0, "", "plot.ps")), 's');
  const std::string old = vxtest::read_file(disk.dir() + "/plot.ps");
  ASSERT_NE(old.find("%%EOF"), std::string::npos);

  disk.fill();
  ASSERT_EQ(d->printgraph(options("postscript", 0, "", "plot.ps")), 's');
  EXPECT_EQ(d->sync(), 'W');
  const std::string said = messages_of(*d);
  EXPECT_NE(said.find("Error writing 'plot.ps': No space left on device\n"), std::string::npos);
  EXPECT_EQ(count_of(said, "Generated postscript file"), 1u);  // the first document only
  EXPECT_EQ(vxtest::read_file(disk.dir() + "/plot.ps"), old);
  EXPECT_EQ(entries(disk.dir()), (std::set<std::string>{"plot.ps", "filler"}));
}

// A LaserJet job appended to a file of jobs, that the disk fills part way
// through: the job is cut off, so the old jobs keep every byte; the failure
// is reported and nothing says the file was made.  A file the user named
// and the one-file LaserJet.out (kept open from the first job).
TEST(WriteErrors, AFailedLaserJetJobIsCutOffAfterTheOldJobs) {
  struct Case {
    const char* file;  // the name the job goes to
    const char* word;  // the option string's file word
    std::vector<std::string> env;
  };
  const Case cases[] = {{"jobs.lj", "jobs.lj", {}},
                        {"LaserJet.out", "", {"VX_PRINTGRAPH_ONEFILE=yes"}}};
  // Upright strokes close together across the whole plot: at 300 dots per
  // inch a page far larger than the room left.
  std::vector<float> zx, zy;
  for (int i = 0; i <= 6000; ++i) {
    zx.push_back(static_cast<float>(i) / 6000.0f);
    zy.push_back(static_cast<float>(i % 2));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SmallDisk disk("4m");
    SKIP_WITHOUT_DISK(disk);
    auto d = start_in(disk.dir(), {}, c.env);
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    const std::string at75 = std::string("-1 -1 0 75 -1 0 0 0 laserjet '' '") + c.word + "' '' ''";
    ASSERT_EQ(d->printgraph(at75), 's');
    ASSERT_EQ(d->printgraph(at75), 's');
    EXPECT_EQ(d->sync(), 'W');
    const std::string path = disk.dir() + "/" + c.file;
    const std::string old = vxtest::read_file(path);
    ASSERT_TRUE(old.starts_with("\033E")) << old;

    disk.fill_leaving(64 << 10);
    ASSERT_EQ(d->lines(zx, zy).reply, 'L');
    ASSERT_EQ(d->printgraph(std::string("-1 -1 0 300 -1 0 0 0 laserjet '' '") + c.word + "' '' ''"),
              's');
    EXPECT_EQ(d->sync(), 'W');
    const std::string said = messages_of(*d);
    EXPECT_EQ(
        count_of(said, std::string("Error writing '") + c.file + "': No space left on device\n"),
        1u)
        << said;
    EXPECT_EQ(vxtest::read_file(path), old);
    EXPECT_EQ(entries(disk.dir()), (std::set<std::string>{c.file, "filler"}));

    // Room again: the next job follows the old ones.
    fs::remove(disk.dir() + "/filler");
    ASSERT_EQ(d->printgraph(at75), 's');
    EXPECT_EQ(d->sync(), 'W');
    const std::string now = vxtest::read_file(path);
    EXPECT_TRUE(now.starts_with(old) && now.size() > old.size());
  }
}

// The deferred file fills the disk: every request before the failing one
// is in the file whole, the failing one leaves nothing, the writer reports
// once and turns itself off, and the driver stays in step.
TEST(WriteErrors, TheDeferredFileKeepsWholeRecordsAndTurnsOff) {
  SmallDisk disk("64k");
  SKIP_WITHOUT_DISK(disk);
  auto d = start_in(disk.dir());
  ASSERT_EQ(d->defer(2, "plot.dgf"), 'C');
  std::vector<float> x(200), y(200);
  for (int i = 0; i < 200; ++i) {
    x[static_cast<std::size_t>(i)] = 0.001f * static_cast<float>(i) + 0.123f;
    y[static_cast<std::size_t>(i)] = 0.5f - 0.002f * static_cast<float>(i);
  }
  // Records reach the file before the reply: a request whose reply leaves
  // the file no longer is the one that failed.
  const std::string path = disk.dir() + "/plot.dgf";
  int answered = 0;
  for (std::uintmax_t size = 0; answered < 100; ++answered) {
    ASSERT_EQ(d->lines(x, y).reply, 'L');
    const std::uintmax_t now = fs::file_size(path);
    if (now <= size) break;
    size = now;
  }
  ASSERT_LT(answered, 100) << "the disk never filled";
  const std::string error = "Error writing 'plot.dgf': No space left on device\n";
  ASSERT_EQ(d->lines(x, y).reply, 'L');  // the writer is off: nothing more is tried
  EXPECT_EQ(d->wrap(), 'X');
  EXPECT_EQ(d->sync(), 'W');
  const std::string said = messages_of(*d);
  EXPECT_EQ(count_of(said, error), 1u);
  EXPECT_EQ(count_of(said, "Deferred Graphics turned off\n"), 1u);

  // The file is exactly the records of the requests answered before.
  std::istringstream in(vxtest::read_file(path));
  std::string line;
  int records = 0, data = 0;
  while (std::getline(in, line)) {
    if (line == "lines 200") {
      EXPECT_TRUE(records == 0 || data == 200);
      ++records;
      data = 0;
    } else {
      ++data;
    }
  }
  EXPECT_EQ(data, 200);
  EXPECT_EQ(records, answered);
}

TEST(WriteErrors, TheDeferredFileOnDevFull) {
  auto d = start_in(vxtest::scratch_dir());
  ASSERT_EQ(d->defer(2, "/dev/full"), 'C');
  EXPECT_EQ(d->lines(kX, kY).reply, 'L');
  EXPECT_EQ(d->lines(kX, kY).reply, 'L');
  EXPECT_EQ(d->eject(), 'E');
  EXPECT_EQ(d->wrap(), 'X');
  const std::string said = messages_of(*d);
  EXPECT_EQ(count_of(said, "Error writing '/dev/full': No space left on device\n"), 1u) << said;
}

// A write that fails is not forgotten when a later one succeeds: the file
// written in pieces fills the disk, room is made again, and more pieces
// follow.  The file lacks the piece that failed, so closing it reports the
// first failure and the caller neither prints it nor calls it complete.
// Both ways into the file are tried: pieces gathered in the buffer, and
// pieces larger than the buffer written at once.
TEST(WriteErrors, AnEarlierFailedWriteIsNotForgottenAfterALaterGoodOne) {
  SmallDisk disk("1m");
  SKIP_WITHOUT_DISK(disk);
  const struct {
    const char* name;
    std::size_t piece;
  } ways[] = {{"buffered", std::size_t{1} << 12}, {"larger than the buffer", std::size_t{1} << 18}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string path = disk.dir() + "/doc.ps";
    vx::OutputFile out;
    ASSERT_TRUE(out.open(path, vx::OpenHow::Truncate));
    disk.fill();
    // Enough to reach the disk at least once while it is full.
    for (std::size_t put = 0; put < (std::size_t{1} << 18); put += way.piece) out.put(std::string(way.piece, 'a'));
    ASSERT_EQ(out.error(), ENOSPC);
    fs::remove(disk.dir() + "/filler");
    for (std::size_t put = 0; put < (std::size_t{1} << 18); put += way.piece) out.put(std::string(way.piece, 'b'));
    out.flush();
    EXPECT_EQ(out.error(), ENOSPC);
    vxtest::FdCapture err(2);
    EXPECT_FALSE(vx::close_output(out));
    EXPECT_EQ(err.text(), "Error writing '" + path + "': No space left on device\n");
    fs::remove(path);
  }
}

// Reads the terminal pipe until text has arrived; everything read.
std::string read_terminal_until(int fd, const std::string& text) {
  std::string got;
  char buf[4096];
  while (got.find(text) == std::string::npos) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got.append(buf, static_cast<std::size_t>(r));
  }
  return got;
}

// True once the process waits to write to its terminal pipe (in write or
// writev on descriptor 2, or polling for room) with exactly `queued` bytes
// left unread in the pipe: nothing can change then until the pipe is read.
bool wait_held_by_terminal(pid_t pid, int term, int queued) {
  std::vector<std::string> calls = {std::to_string(SYS_write) + " 0x2 ", std::to_string(SYS_writev) + " 0x2 ",
                                    std::to_string(SYS_ppoll) + " "};
#ifdef SYS_poll
  calls.push_back(std::to_string(SYS_poll) + " ");
#endif
  for (int i = 0; i < 10000; ++i) {
    const std::string now = vxtest::read_file("/proc/" + std::to_string(pid) + "/syscall");
    bool waiting = false;
    for (const std::string& call : calls) waiting = waiting || now.rfind(call, 0) == 0;
    int unread = -1;
    if (waiting && ::ioctl(term, FIONREAD, &unread) == 0 && unread == queued) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The same through the driver: a PostScript printgraph whose first pieces
// meet a full disk, and whose later pieces find room again.  The driver is
// held in the middle of the document by its terminal: a pipe of one page,
// filled so that the status message of the brush entry (between two large
// polylines) cannot be written.  Room is made while it waits; the document
// is still reported unwritable and not announced as made.
TEST(WriteErrors, RoomMadeInTheMiddleOfADocumentDoesNotHideItsLostPiece) {
  SmallDisk disk("1m");
  SKIP_WITHOUT_DISK(disk);
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = disk.dir();
  o.collect_terminal = false;
  Driver d(o);
  if (vxtest::read_file("/proc/" + std::to_string(d.pid()) + "/syscall").empty())
    GTEST_SKIP() << "needs /proc/<pid>/syscall to see where the driver waits";
  const int term = d.terminal_output_fd();
  const int pipe_size = ::fcntl(term, F_SETPIPE_SZ, 4096);  // one page
  ASSERT_GT(pipe_size, 40);

  // The page: a polyline, a brush and a polyline, each polyline some
  // hundred kilobytes of PostScript.  The terminal is read meanwhile.
  std::vector<float> x(60000), y(60000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(i % 1000) / 1000.0f;
    y[i] = static_cast<float>(i % 997) / 997.0f;
  }
  const std::string marker = "hook not implemented for this device (type=1)\n";
  std::thread reader([&] { read_terminal_until(term, marker); });
  std::string error;
  EXPECT_TRUE(vxtest::init_for_printgraph(d, error)) << error;
  EXPECT_EQ(d.lines(x, y).reply, 'L');
  EXPECT_EQ(vxtest::brush_square(d, 2), 'b');
  EXPECT_EQ(d.lines(y, x).reply, 'L');
  EXPECT_EQ(d.hook(1, {}, {}).reply, 'h');
  reader.join();

  // The terminal takes "Starting to make postscript file.\n" and no more.
  const int into_pipe = ::open(("/proc/" + std::to_string(d.pid()) + "/fd/2").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(into_pipe, 0);
  const std::string filler(static_cast<std::size_t>(pipe_size) - 40, '.');
  ASSERT_EQ(::write(into_pipe, filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  ::close(into_pipe);
  // Two pages of room are left, so the first piece is seen to arrive in
  // part before the disk is full.
  {
    std::ofstream reserve(disk.dir() + "/reserve");
    reserve << std::string(8192, 'r');
  }
  disk.fill();
  fs::remove(disk.dir() + "/reserve");

  const std::string opts = options("postscript", 0, "", "plot.ps");
  d.send_byte('s');
  d.send_int(static_cast<std::int32_t>(opts.size()));
  d.send(opts.data(), opts.size());
  // Held at the brush entry's message: the first message is in the pipe and
  // leaves no room for the next.
  ASSERT_TRUE(wait_held_by_terminal(d.pid(), term, pipe_size - 40 + 34))
      << "the driver was never held by its terminal after its first message";
  const std::uintmax_t arrived = fs::file_size(disk.dir() + "/plot.ps");
  EXPECT_GT(arrived, 0u) << "no piece was written before the terminal held the driver";
  EXPECT_LE(arrived, 8192u);

  fs::remove(disk.dir() + "/filler");
  std::string said;
  std::thread rest([&] { said = read_terminal_until(term, std::string("hook not implemented for this device (type=2)\n")); });
  EXPECT_EQ(d.read_byte(), 's');
  EXPECT_EQ(d.hook(2, {}, {}).reply, 'h');
  rest.join();
  EXPECT_NE(said.find("Cannot draw brushing display in PostScript.\n"), std::string::npos) << said;
  EXPECT_NE(said.find("Error writing 'plot.ps': No space left on device\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("Generated postscript file"), std::string::npos) << said;
}

// A deferred file whose close fails: its file system answers the flush of
// the close "Disk quota exceeded", as a network file system or a quota does
// when data written earlier cannot be kept.  Reported as a failed write,
// then the writer is off; the driver stays in step.
TEST(WriteErrors, TheDeferredFileWhoseCloseFails) {
  vxtest::ClosingFs closing("plot.dgf");
  if (!closing.mounted()) GTEST_SKIP() << "needs root and /dev/fuse to serve a file system of its own";
  const std::string dir = vxtest::scratch_dir();
  auto d = start_in(dir);
  ASSERT_EQ(d->defer(2, closing.path()), 'C');
  ASSERT_EQ(d->lines(kX, kY).reply, 'L');
  EXPECT_EQ(d->wrap(), 'X');
  EXPECT_EQ(d->sync(), 'W');
  const std::string said = messages_of(*d);
  EXPECT_EQ(count_of(said, "Error writing '" + closing.path() +
                               "': Disk quota exceeded\nDeferred Graphics turned off\n"),
            1u)
      << said;
  EXPECT_EQ(count_of(said, "Error writing"), 1u);
  EXPECT_EQ(closing.flushes(), 1);
  EXPECT_EQ(closing.contents(), "lines 2\n 0.1 0.2\n 0.9 0.8\n");
  fs::remove_all(dir);
}

// A page of many long zigzag lines across the whole page, each also a
// record of the deferred file: every output is many times that of a page
// of one line.
void draw_busy_page(Driver& d) {
  std::vector<float> x(500), y(500);
  for (int line = 0; line < 200; ++line) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = static_cast<float>(i) / 499.0f;
      y[i] = static_cast<float>(line) / 200.0f + ((i + static_cast<std::size_t>(line)) % 2 == 0 ? 0.0f : 0.04f);
    }
    ASSERT_EQ(d.lines(x, y).reply, 'L');
  }
}

// Under a file-size limit (RLIMIT_FSIZE) a write that would pass it fails
// and is reported as every failed write is: the driver is not ended by
// SIGXFSZ, replies, and stays in step.  The limit is half the size the file
// has without one; a small printgraph with a print command comes first, so
// the driver is seen to ignore the signal again after starting a command.
TEST(WriteErrors, AFileSizeLimitIsAWriteError) {
  struct Output {
    const char* method;  // the printgraph method, or the deferred file
    std::string file;
  };
  const Output outputs[] = {{"deferred", "plot.dgf"}, {"postscript", "busy.ps"}, {"laserjet", "busy.lj"}};
  for (const Output& out : outputs) {
    SCOPED_TRACE(out.method);
    const bool deferred = std::string(out.method) == "deferred";
    const std::string first_method = deferred ? "postscript" : out.method;
    auto write_all = [&](Driver& d) {
      if (deferred) {
        EXPECT_EQ(d.defer(2, out.file), 'C');
      }
      EXPECT_EQ(d.lines(kX, kY).reply, 'L');
      EXPECT_EQ(d.printgraph(options(first_method, 1, "true", "first.out")), 's');
      draw_busy_page(d);
      if (!deferred) {
        EXPECT_EQ(d.printgraph(options(out.method, 0, "", out.file)), 's');
      }
      EXPECT_EQ(d.wrap(), 'X');
      EXPECT_EQ(d.sync(), 'W');
    };
    const std::string free_dir = vxtest::scratch_dir();
    std::uintmax_t first = 0, full = 0;
    {
      auto d = start_in(free_dir);
      write_all(*d);
      first = fs::file_size(free_dir + "/first.out");
      full = fs::file_size(free_dir + "/" + out.file);
    }
    const rlim_t limit = full / 2;
    ASSERT_LT(first, limit);

    const std::string dir = vxtest::scratch_dir();
    auto d = start_in(dir, [limit] {
      const struct rlimit r = {limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &r);
    });
    write_all(*d);
    const std::string said = messages_of(*d);
    EXPECT_EQ(count_of(said, "executing command \"true 'first.out' &\""), 1u) << said;
    EXPECT_EQ(count_of(said, "Error writing '" + out.file + "': File too large\n"), 1u) << said;
    EXPECT_EQ(count_of(said, "Error writing"), 1u) << said;
    // The small document is whole (its creation date may differ).
    EXPECT_EQ(fs::file_size(dir + "/first.out"), first);
    EXPECT_LE(fs::file_size(dir + "/" + out.file), limit);
    if (deferred) {
      // Whole records only: the failed request's are cut off.
      EXPECT_EQ(count_of(said, "Deferred Graphics turned off\n"), 1u);
      const std::string kept = vxtest::read_file(dir + "/" + out.file);
      EXPECT_EQ(kept, vxtest::read_file(free_dir + "/" + out.file).substr(0, kept.size()));
      EXPECT_NO_THROW(vxhost::read_deferred(kept));
    } else {
      EXPECT_EQ(said.find(std::string(out.method) == "postscript" ? "Generated postscript file 'busy"
                                                                  : "Generated output file 'busy"),
                std::string::npos);
    }
    fs::remove_all(free_dir);
    fs::remove_all(dir);
  }
}

// ---- names and commands are never cut ----

// A 131-character name beside a file of its first 127 characters: the long
// name gets the printgraph, the short one keeps its bytes.  A print command
// far longer than 128 characters runs whole.
TEST(LongNames, NamesAndCommandsAreKeptWhole) {
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    const std::string dir = vxtest::scratch_dir();
    const std::string cut(127, 'n');
    const std::string name = cut + "ame.";
    { std::ofstream(dir + "/" + cut) << "precious"; }
    const std::string marker(200, 'm');
    auto d = start_in(dir);
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    ASSERT_EQ(d->printgraph(options(m.name, 1, "touch " + marker + "; true", name)), 's');
    EXPECT_EQ(d->sync(), 'W');
    EXPECT_EQ(vxtest::read_file(dir + "/" + cut), "precious");
    EXPECT_FALSE(vxtest::read_file(dir + "/" + name).empty());
    EXPECT_EQ(entries(dir), (std::set<std::string>{cut, name, marker}));
    fs::remove_all(dir);
  }
}

// Names and templates keep every byte, UTF-8 or not.
TEST(LongNames, UnusualBytesAreKeptByteForByte) {
  const std::string dir = vxtest::scratch_dir();
  auto d = start_in(dir);
  ASSERT_EQ(d->lines(kX, kY).reply, 'L');
  const std::string ps_name = "plot-\xc3\xa9\xff\x01.ps";
  const std::string lj_name = "\xe9t\xe9 \x7f.lj";
  ASSERT_EQ(d->printgraph(options("postscript", 0, "", ps_name)), 's');
  ASSERT_EQ(d->printgraph(options("laserjet", 0, "", lj_name)), 's');
  ASSERT_EQ(d->printgraph(options("laserjet", 0, "", "", "t\xc3\xa9\xfe-##.lj")), 's');
  EXPECT_EQ(d->sync(), 'W');
  EXPECT_EQ(entries(dir), (std::set<std::string>{ps_name, lj_name, "t\xc3\xa9\xfe-01.lj"}));
  EXPECT_NE(messages_of(*d).find("Generated output file \"t\xc3\xa9\xfe-01.lj\".\n"),
            std::string::npos);
  fs::remove_all(dir);
}

// ---- the print job ----

// The print command holds none of the driver's descriptors: not the host's
// pipes, not the deferred file, not one the driver was started with.
TEST(PrintJob, HoldsNoDescriptorOfTheDriver) {
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    const std::string dir = vxtest::scratch_dir();
    auto d = start_in(dir, [] {
      const int fd = ::open("/dev/null", O_RDONLY);
      if (fd >= 0 && fd != 7) {
        ::dup2(fd, 7);
        ::close(fd);
      }
    });
    ASSERT_EQ(d->defer(2, "plot.dgf"), 'C');
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    // ls runs before the shell returns; it lists its own descriptors: the
    // three standard ones and the one it reads the list with.
    ASSERT_EQ(d->printgraph(options(m.name, 1, "ls /proc/self/fd > fds.txt; true", "plot.out")), 's');
    EXPECT_EQ(vxtest::read_file(dir + "/fds.txt"), "0\n1\n2\n3\n");
    fs::remove_all(dir);
  }
}

// The print command starts with the default action for SIGXFSZ, as it
// would without the driver (the driver ignores the signal, and an ignored
// signal stays ignored across exec).
TEST(PrintJob, StartsWithTheDefaultActionForTheFileSizeSignal) {
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    const std::string dir = vxtest::scratch_dir();
    auto d = start_in(dir);
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    ASSERT_EQ(d->printgraph(options(m.name, 1, "grep SigIgn /proc/self/status > ignored.txt; true", "plot.out")),
              's');
    const std::string line = vxtest::read_file(dir + "/ignored.txt");
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u) << line;
    // The driver's own disposition, read the same way.
    const std::string own = vxtest::read_file("/proc/" + std::to_string(d->pid()) + "/status");
    const std::size_t at = own.find("SigIgn:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(std::stoull(own.substr(at + 7), nullptr, 16) & (1ULL << (SIGXFSZ - 1)), 0u);
    fs::remove_all(dir);
  }
}

// A relative name that begins with "-" reaches the command as "./-name".
TEST(PrintJob, ANameThatLooksLikeAnOptionIsGivenAsAPath) {
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    const std::string dir = vxtest::scratch_dir();
    auto d = start_in(dir);
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    ASSERT_EQ(d->printgraph(options(m.name, 1, "echo >arg.txt", "-n.out")), 's');
    EXPECT_EQ(wait_for_file(dir + "/arg.txt"), "./-n.out\n");
    EXPECT_NE(messages_of(*d).find("executing command \"echo >arg.txt './-n.out' &\".\n"),
              std::string::npos);
    fs::remove_all(dir);
  }
}

// ---- the /tmp fall-back ----

// The current directory refuses the file and the name wanted in /tmp is
// taken, by another file and by a planted link: the printgraph takes the
// next free name, and neither the file nor the link's target is touched.
TEST(TmpFallback, TakenNamesArePassedOver) {
  const std::string name = "vx14-" + std::to_string(::getpid()) + ".lj";
  const std::string base = "/tmp/" + name;
  const std::string target = base + ".target";
  for (const std::string& p : {base, base + ".1", base + ".2", target}) fs::remove(p);
  { std::ofstream(base) << "another session"; }
  fs::create_symlink(target, base + ".1");
  auto d = start_in("/proc");  // where nothing can be created, even by root
  ASSERT_EQ(d->lines(kX, kY).reply, 'L');
  ASSERT_EQ(d->printgraph(options("laserjet", 0, "", name)), 's');
  EXPECT_EQ(d->sync(), 'W');
  EXPECT_NE(messages_of(*d).find("Generated output file \"" + base + ".2\".\n"), std::string::npos);
  EXPECT_EQ(vxtest::read_file(base), "another session");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(vxtest::read_file(base + ".2").substr(0, 2), "\033E");
  for (const std::string& p : {base, base + ".1", base + ".2"}) fs::remove(p);
}

// ---- the deferred file ----

// An existing file that cannot be opened for reading and writing is
// refused and never truncated.  Run as an ordinary user, for whom a file
// with only its write permission is such a file.
TEST(DeferredOpen, AFileThatCannotBeOpenedForReadingAndWritingIsNeverTruncated) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the driver as another user";
  const uid_t nobody = 65534;
  const std::string dir = vxtest::scratch_dir();
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const std::string path = dir + "/write-only.dgf";
  { std::ofstream(path) << "old records\n"; }
  ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  auto d = start_in(dir, [nobody] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(125);
  });
  EXPECT_EQ(d->defer(2, "write-only.dgf"), 'A');
  EXPECT_TRUE(d->wait_terminal("Error: Cannot open deferred graphics file\n"));
  EXPECT_EQ(d->lines(kX, kY).reply, 'L');
  EXPECT_EQ(vxtest::read_file(path), "old records\n");
  // A name that does not exist is created.
  EXPECT_EQ(d->defer(2, "new.dgf"), 'C');
  EXPECT_EQ(d->lines(kX, kY).reply, 'L');
  EXPECT_EQ(d->wrap(), 'X');
  EXPECT_EQ(vxtest::read_file(dir + "/new.dgf"), "lines 2\n 0.1 0.2\n 0.9 0.8\n");
  fs::remove_all(dir);
}

const char kRecord[] = "lines 2\n 0.1 0.2\n 0.9 0.8\n";

// Appending where the directory takes no new file, though the document
// itself may be written: the new document cannot be made beside the old
// one, so the printgraph is refused with the reason, nothing says it was
// made, and the old document keeps its bytes.  Run as an ordinary user in a
// directory of root's.
TEST(WriteErrors, AnAppendWhereNoFileCanBeCreatedIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the driver as another user";
  const uid_t nobody = 65534;
  const std::string dir = vxtest::scratch_dir();
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  std::string append_on = "a";
  const std::int32_t one = 1;
  append_on.append(reinterpret_cast<const char*>(&one), 4);
  {
    auto d = start_in(dir);
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    ASSERT_EQ(d->printgraph(options("postscript", 0, "", "plot.ps")), 's');
    EXPECT_EQ(d->sync(), 'W');
  }
  const std::string path = dir + "/plot.ps";
  const std::string old = vxtest::read_file(path);
  ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
  auto d = start_in(dir, [nobody] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
      ::_exit(125);
  });
  ASSERT_EQ(d->ps_param('l', append_on), 'z');
  ASSERT_EQ(d->lines(kX, kY).reply, 'L');
  ASSERT_EQ(d->printgraph(options("postscript", 0, "", "plot.ps")), 's');
  const std::string said = messages_of(*d);
  EXPECT_EQ(count_of(said, "Could not append to 'plot.ps': Permission denied\n"), 1u) << said;
  EXPECT_EQ(said.find("Generated"), std::string::npos);
  EXPECT_EQ(vxtest::read_file(path), old);
  EXPECT_EQ(entries(dir), std::set<std::string>{"plot.ps"});
  fs::remove_all(dir);
}

// Started with standard descriptors closed, the driver puts /dev/null on
// them first: the deferred file gets a descriptor of its own, records what
// is drawn, and its frame question reads /dev/null, not the file.
TEST(DeferredOpen, StandardDescriptorsClosedAtStartUp) {
  const std::vector<std::vector<int>> closed = {{0}, {0, 1, 2}};
  for (const auto& fds : closed) {
    SCOPED_TRACE(fds.size());
    const std::string dir = vxtest::scratch_dir();
    auto d = start_in(dir, [fds] {
      for (const int fd : fds) ::close(fd);
    });
    ASSERT_EQ(d->defer(1, "plot.dgf"), 'C');
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    EXPECT_EQ(d->eject(), 'E');  // end of input at the question: kept
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    EXPECT_EQ(d->wrap(), 'X');
    EXPECT_EQ(vxtest::read_file(dir + "/plot.dgf"), std::string(kRecord) + "eject\n" + kRecord);
    fs::remove_all(dir);
  }
}

// Standard input that cannot be read at "Save last frame? " (non-blocking
// with nothing typed, or open for writing only): one diagnostic line, the
// frame is kept as at end of input, and the driver goes on.
TEST(DeferredOpen, UnreadableInputAtTheFrameQuestionKeepsTheFrame) {
  struct Case {
    const char* name;
    void (*setup)();
  };
  const Case cases[] = {
      {"non-blocking", [] { ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK); }},
      {"write-only",
       [] {
         const int fd = ::open("/dev/null", O_WRONLY);
         ::dup2(fd, 0);
         ::close(fd);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = vxtest::scratch_dir();
    auto d = start_in(dir, c.setup);
    ASSERT_EQ(d->defer(1, "plot.dgf"), 'C');
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    EXPECT_EQ(d->eject(), 'E');
    EXPECT_TRUE(d->wait_terminal("Error reading input (descriptor 0): "));
    EXPECT_EQ(d->sync(), 'W');
    EXPECT_EQ(d->wrap(), 'X');
    EXPECT_EQ(vxtest::read_file(dir + "/plot.dgf"), std::string(kRecord) + "eject\n");
    fs::remove_all(dir);
  }
}

}  // namespace
