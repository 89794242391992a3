// Appending to a deferred file that a driver left behind: every record that
// was whole stays, what a stopped driver left of its last record goes, the
// driver says what it cut, and the file then reads back whole.  Through the
// real driver, for a file cut at every byte, for unusual files, and for a
// driver killed at each write of one large request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/formats/deferred_reader.h"
#include "support/driver_fixture.h"

namespace {

using vxtest::messages_of;
using vxtest::count_of;

namespace fs = std::filesystem;
using vxhost::Driver;

const std::vector<float> kX{0.1f, 0.5f};
const std::vector<float> kY{0.2f, 0.0f};
const std::string kLinesRecord = "lines 2\n 0.1 0.2\n 0.5  0\n";

std::unique_ptr<Driver> start_in(const std::string& dir, std::function<void()> in_child = {}) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  o.in_child = std::move(in_child);
  auto d = std::make_unique<Driver>(o);
  std::string error;
  EXPECT_TRUE(vxtest::init_for_printgraph(*d, error)) << error;
  return d;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Where each line begins, and the end of the text.
std::vector<std::size_t> line_starts(const std::string& text) {
  std::vector<std::size_t> at{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') at.push_back(i + 1);
  return at;
}

// A file of every kind of record, written by the driver: a parameter block
// (an eject before anything was drawn), changes, a polyline, a text, an
// eject, segments, points, a polygon and changes last.
std::string every_record_kind(const std::string& dir) {
  auto d = start_in(dir);
  EXPECT_EQ(d->defer(2, "whole.dg"), 'C');
  EXPECT_EQ(d->eject(), 'E');
  const float changes[] = {8.0f, 2.0f, 50.0f, 0.25f};
  EXPECT_EQ(d->set_params(changes), 'D');
  const std::vector<float> x{0.1f, 0.25f, 0.75f}, y{0.5f, 0.125f, 1e6f};
  EXPECT_EQ(d->lines(x, y).reply, 'L');
  EXPECT_EQ(d->text(0.5f, 0.25f, 0.5f, "hi there  ").reply, 'T');
  EXPECT_EQ(d->eject(), 'E');
  const std::vector<float> x2{0.0f}, y2{-1.5e-5f};
  EXPECT_EQ(d->segments(x2, y2, y2, x2).reply, 'S');
  EXPECT_EQ(d->points(kX, kY).reply, 'P');
  EXPECT_EQ(d->polygon(x, y).reply, 'G');
  const float last[] = {9.0f, 3.0f};
  EXPECT_EQ(d->set_params(last), 'D');
  EXPECT_EQ(d->wrap(), 'X');
  return vxtest::read_file(dir + "/whole.dg");
}

// The file cut after every byte, each appended to by one driver: the file
// keeps exactly its whole records (those the reader finds before the cut),
// then the new record; the driver names the bytes it cut off, and says
// nothing when the cut fell between records.
TEST(AppendAfterWholeRecords, EveryCutOfAFileIsMendedBeforeTheNextRecords) {
  const std::string dir = vxtest::scratch_dir();
  const std::string whole = every_record_kind(dir);
  const vxhost::DeferredFile records = vxhost::read_deferred(whole);
  ASSERT_EQ(records.records.size(), 9u);
  ASSERT_EQ(records.records[0].kind, vxhost::RecordKind::Par);
  ASSERT_EQ(records.records[0].pairs.size(), 2u * 76u);
  ASSERT_EQ(records.records.back().kind, vxhost::RecordKind::Diff);
  // The record boundaries, by the reader's count of lines.
  const std::vector<std::size_t> lines = line_starts(whole);
  std::vector<std::size_t> boundaries;
  for (const vxhost::DeferredRecord& r : records.records)
    boundaries.push_back(lines[static_cast<std::size_t>(r.line - 1)]);
  boundaries.push_back(whole.size());

  auto d = start_in(dir);
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::string name = "cut." + std::to_string(cut) + ".dg";
    write_file(dir + "/" + name, whole.substr(0, cut));
    ASSERT_EQ(d->defer(2, name), 'C');
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    ASSERT_EQ(d->wrap(), 'X');
  }
  const std::string said = messages_of(*d);
  std::size_t mended = 0;
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    const std::string name = "cut." + std::to_string(cut) + ".dg";
    std::size_t kept = 0;
    std::size_t whole_records = 0;
    while (whole_records + 1 < boundaries.size() && boundaries[whole_records + 1] <= cut)
      kept = boundaries[++whole_records];
    const std::string file = vxtest::read_file(dir + "/" + name);
    EXPECT_EQ(file, whole.substr(0, kept) + kLinesRecord);
    if (kept == cut) {
      EXPECT_EQ(said.find("file '" + name + "'"), std::string::npos);
    } else {
      ++mended;
      EXPECT_EQ(count_of(said, "Deferred graphics file '" + name + "': incomplete last record cut off (" +
                                   std::to_string(cut - kept) + " bytes).\n"),
                1u);
    }
    vxhost::DeferredFile back;
    ASSERT_NO_THROW(back = vxhost::read_deferred(file));
    ASSERT_EQ(back.records.size(), whole_records + 1);
    EXPECT_EQ(back.records.back().kind, vxhost::RecordKind::Lines);
    EXPECT_EQ(back.records.back().x.size(), 2u);
  }
  EXPECT_EQ(mended, whole.size() + 1 - boundaries.size());
  EXPECT_EQ(count_of(said, "Deferred graphics file"), mended);
  fs::remove_all(dir);
}

// Files of other shapes: what stays, what goes and what is said.
struct UnusualFile {
  const char* what;
  std::string name;
  std::string before;
  std::string after;    // before the appended record
  std::string message;  // the driver's line about the file, empty for none
};

TEST(AppendAfterWholeRecords, UnusualFiles) {
  const std::string records = kLinesRecord + "eject\n";
  const std::string dropped = " 0.5 0.625\n 0.75 0.5\n 0.25  0\nEoF\n";
  const std::string string_256(256, 's');
  const UnusualFile files[] = {
      {"dropped text behind an end marker", "dropped.dg", records + "EoF\n" + dropped, records,
       "Deferred graphics file 'dropped.dg': end marker and the dropped text behind it cut off (" +
           std::to_string(4 + dropped.size()) + " bytes).\n"},
      {"an end marker and nothing behind it", "marker.dg", records + "EoF\n", records,
       "Deferred graphics file 'marker.dg': end marker and the dropped text behind it cut off (4 bytes).\n"},
      {"a text whose string is the end marker's word", "string.dg", "text  0  0  0 3\nEoF\n",
       "text  0  0  0 3\nEoF\n", ""},
      {"a parameter block without values (written before the writer was set up)", "par.dg",
       "par 150\n" + records, "par 150\n" + records, ""},
      {"a last line without its newline", "eject.dg", records + "eject", records,
       "Deferred graphics file 'eject.dg': incomplete last record cut off (5 bytes).\n"},
      {"a text string of 256 characters, cut", "long.dg", records + "text  0  0  0 300\n" + string_256,
       records, "Deferred graphics file 'long.dg': incomplete last record cut off (" +
                    std::to_string(18 + string_256.size()) + " bytes).\n"},
      {"values the encoder has no decimal form for", "nan.dg", "lines 2\n nan inf\n -inf  0\nlines 1\n",
       "lines 2\n nan inf\n -inf  0\n",
       "Deferred graphics file 'nan.dg': incomplete last record cut off (8 bytes).\n"},
      {"a name with control bytes", "odd\n\033[2Jname\\.dg", records + "lines 5\n 0.1", records,
       "Deferred graphics file 'odd\\n\\033[2Jname\\\\.dg': incomplete last record cut off (12 bytes).\n"},
      {"a file of the user's own", "notes.txt", "old contents\nkept\n", "old contents\nkept\n",
       "Deferred graphics file 'notes.txt' is not in the deferred format (line 1); it is kept as it is and "
       "the records follow its end.\n"},
      {"one of the user's own without a last newline", "hello.txt", "hello", "hello",
       "Deferred graphics file 'hello.txt' is not in the deferred format (line 1); it is kept as it is and "
       "the records follow its end.\n"},
      {"damage in the middle (a cut record appended to by an older driver)", "damaged.dg",
       kLinesRecord + "lines 3\n 0.1 0.2\n" + kLinesRecord + "lines 1\n",
       kLinesRecord + "lines 3\n 0.1 0.2\n" + kLinesRecord + "lines 1\n",
       "Deferred graphics file 'damaged.dg' is not in the deferred format (line 6); it is kept as it is and "
       "the records follow its end.\n"},
      {"a line longer than any the writer writes", "wide.dg", records + "text  0  0  0 400\n" +
       std::string(300, 'w') + "\n", records + "text  0  0  0 400\n" + std::string(300, 'w') + "\n",
       "Deferred graphics file 'wide.dg' is not in the deferred format (line 6); it is kept as it is and "
       "the records follow its end.\n"},
      {"a text string longer than its count", "over.dg", records + "text  0  0  0 3\nabcd\n",
       records + "text  0  0  0 3\nabcd\n",
       "Deferred graphics file 'over.dg' is not in the deferred format (line 6); it is kept as it is and "
       "the records follow its end.\n"},
      {"a short parameter block that a cut would leave last", "shortpar.dg",
       "par 150\n 8 1\nlines 5\n 0.1 0.2\n", "",
       "Deferred graphics file 'shortpar.dg': incomplete last record cut off (30 bytes).\n"},
      {"an empty file", "empty.dg", "", "", ""},
  };
  const std::string dir = vxtest::scratch_dir();
  auto d = start_in(dir);
  for (const UnusualFile& f : files) {
    write_file(dir + "/" + f.name, f.before);
    ASSERT_EQ(d->defer(2, f.name), 'C') << f.what;
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    ASSERT_EQ(d->wrap(), 'X');
  }
  const std::string said = messages_of(*d);
  for (const UnusualFile& f : files) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(vxtest::read_file(dir + "/" + f.name), f.after + kLinesRecord);
    if (f.message.empty()) continue;
    EXPECT_EQ(count_of(said, f.message), 1u) << said;
  }
  // Nothing else is said about any file.
  std::size_t messages = 0;
  for (const UnusualFile& f : files) messages += f.message.empty() ? 0 : 1;
  EXPECT_EQ(count_of(said, "Deferred graphics file '"), messages);
  EXPECT_EQ(count_of(said, "Deferred Graphics turned off\n"), std::size(files));
  fs::remove_all(dir);
}

// A file opened in mode 0 records nothing, so it is not touched either.
TEST(AppendAfterWholeRecords, AFileThatIsNotWrittenToIsNotTouched) {
  const std::string dir = vxtest::scratch_dir();
  const std::string cut = kLinesRecord + "lines 5\n 0.1 0.2\n";
  write_file(dir + "/cut.dg", cut);
  auto d = start_in(dir);
  ASSERT_EQ(d->defer(0, "cut.dg"), 'C');
  ASSERT_EQ(d->lines(kX, kY).reply, 'L');
  ASSERT_EQ(d->defer(2, "other.dg"), 'C');
  EXPECT_EQ(vxtest::read_file(dir + "/cut.dg"), cut);
  EXPECT_EQ(messages_of(*d).find("Deferred graphics file"), std::string::npos);
  fs::remove_all(dir);
}

// A file whose incomplete tail cannot be cut (one sealed against shrinking)
// is refused as a file that cannot be opened: appending would leave it
// unreadable.  The failure is reported, the reply is "A", the file keeps
// its bytes and the driver stays in step.
TEST(AppendAfterWholeRecords, ATailThatCannotBeCutRefusesTheFile) {
  const std::string cut = kLinesRecord + "lines 5\n 0.1 0.2\n";
  const int fd = ::memfd_create("sealed.dg", MFD_ALLOW_SEALING);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, cut.data(), cut.size()), static_cast<ssize_t>(cut.size()));
  ASSERT_EQ(::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
  const std::string dir = vxtest::scratch_dir();
  // The driver opens the file by its name under the test's descriptors.
  const std::string name = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
  auto d = start_in(dir);
  EXPECT_EQ(d->defer(2, name), 'A');
  EXPECT_EQ(d->lines(kX, kY).reply, 'L');
  const std::string said = messages_of(*d);
  EXPECT_EQ(count_of(said, "Error writing '" + name + "': Operation not permitted\n"
                           "Error: Cannot open deferred graphics file\n"),
            1u)
      << said;
  EXPECT_EQ(said.find("cut off"), std::string::npos);
  std::string left(cut.size() + 1, '\0');
  EXPECT_EQ(::pread(fd, left.data(), left.size(), 0), static_cast<ssize_t>(cut.size()));
  left.resize(cut.size());
  EXPECT_EQ(left, cut);
  ::close(fd);
  fs::remove_all(dir);
}

// A driver killed after a frame was dropped (asking mode, the answer "no"),
// before the file was closed: the file holds whole records only (the
// dropped frame was cut off at once), and the next driver appends to it
// without a word.
TEST(AppendAfterWholeRecords, ADriverKilledAfterADroppedFrame) {
  const std::string dir = vxtest::scratch_dir();
  std::vector<float> x, y;
  for (int i = 0; i < 100; ++i) {
    x.push_back(0.125f * static_cast<float>(i));
    y.push_back(1.0f / static_cast<float>(i + 3));
  }
  {
    auto d = start_in(dir);
    ASSERT_EQ(d->defer(1, "asked.dg"), 'C');
    ASSERT_EQ(d->lines(x, y).reply, 'L');
    d->type("no\n");
    ASSERT_EQ(d->eject(), 'E');
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    ::kill(d->pid(), SIGKILL);
    EXPECT_NE(d->wait_exit(), -1);
  }
  const std::string left = vxtest::read_file(dir + "/asked.dg");
  ASSERT_NO_THROW(vxhost::read_deferred(left));
  ASSERT_TRUE(left.ends_with("\n" + kLinesRecord));
  auto d = start_in(dir);
  ASSERT_EQ(d->defer(2, "asked.dg"), 'C');
  ASSERT_EQ(d->lines(kX, kY).reply, 'L');
  ASSERT_EQ(d->wrap(), 'X');
  EXPECT_EQ(messages_of(*d).find("Deferred graphics file"), std::string::npos);
  const std::string after = vxtest::read_file(dir + "/asked.dg");
  EXPECT_EQ(after, left + kLinesRecord);
  EXPECT_EQ(vxhost::read_deferred(after).records.size(), 3u);
  fs::remove_all(dir);
}

// ---- a driver killed at a write ----

// Stops the driver at its writes of 64 KiB or more: a filter installed in
// the driver's process before it starts hands each such write to the test,
// which lets it go on, or kills the driver before the chosen one is made.
// The driver's own descriptor for the filter is kListener; the test takes a
// copy of it once the driver runs.
constexpr int kListener = 40;

void install_write_filter() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 1 << 16, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return;
  const long fd = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
  if (fd >= 0 && fd != kListener) {
    ::dup2(static_cast<int>(fd), kListener);
    ::close(static_cast<int>(fd));
  }
}

class WriteStopper {
 public:
  // The listener of the driver pid; false when it cannot be had.
  bool take(pid_t pid) {
    const long pidfd = ::syscall(SYS_pidfd_open, pid, 0);
    if (pidfd < 0) return false;
    listener_ = static_cast<int>(::syscall(SYS_pidfd_getfd, static_cast<int>(pidfd), kListener, 0));
    ::close(static_cast<int>(pidfd));
    pid_ = pid;
    return listener_ >= 0;
  }
  ~WriteStopper() {
    if (listener_ >= 0) ::close(listener_);
  }
  // Serves the writes of the file called name until the driver ends: the
  // kill_at-th is not made, the driver is killed instead (0: none is).
  // The number of such writes made.
  int serve(const std::string& name, int kill_at) {
    int writes = 0;
    for (;;) {
      struct seccomp_notif request {};
      if (::ioctl(listener_, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
        if (errno == EINTR) continue;
        return writes;  // the driver has ended
      }
      const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(request.data.args[0]);
      std::error_code error;
      const bool ours = fs::read_symlink(link, error).filename() == name;
      if (ours && ++writes == kill_at) {
        ::kill(pid_, SIGKILL);
        return writes - 1;
      }
      struct seccomp_notif_resp response {};
      response.id = request.id;
      response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ::ioctl(listener_, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
  }

 private:
  int listener_ = -1;
  pid_t pid_ = -1;
};

// A driver with a deferred file holding one small record gets a polyline
// of 200,000 points (some 3 MB of records, written in pieces) and is killed
// before its k-th write to the file, for every k; or it runs to the end.
// Writes made: the count when it ran to the end.
int run_and_kill(const std::string& dir, const std::vector<float>& x, const std::vector<float>& y, int kill_at,
                 bool& stopped) {
  stopped = false;
  auto d = start_in(dir, install_write_filter);
  WriteStopper stopper;
  if (!stopper.take(d->pid())) return -1;
  EXPECT_EQ(d->defer(2, "big.dg"), 'C');
  EXPECT_EQ(d->lines(kX, kY).reply, 'L');
  int made = 0;
  std::thread serving([&] { made = stopper.serve("big.dg", kill_at); });
  try {
    const char reply = d->lines(x, y).reply;
    EXPECT_EQ(reply, 'L');
    EXPECT_EQ(d->wrap(), 'X');
    d->close_requests();
    d->wait_exit();
  } catch (const vxhost::ProtocolError&) {
    stopped = true;  // killed: the reply never came
  }
  serving.join();
  return made;
}

TEST(AppendAfterWholeRecords, ADriverKilledAtEachWriteOfALargeRequest) {
  std::vector<float> x, y;
  for (int i = 0; i < 200000; ++i) {
    x.push_back(static_cast<float>(i) / 200000.0f);
    y.push_back(0.5f + 0.25f * static_cast<float>(i % 977) / 977.0f);
  }
  const std::string dir = vxtest::scratch_dir();
  bool stopped = false;
  const int writes = run_and_kill(dir, x, y, 0, stopped);
  if (writes < 0) {
    fs::remove_all(dir);
    GTEST_SKIP() << "the driver's writes cannot be stopped here (seccomp notification, pidfd_getfd)";
  }
  ASSERT_FALSE(stopped);
  ASSERT_GE(writes, 8);  // the request's records go out in many pieces
  const std::string path = dir + "/big.dg";
  const std::string whole = vxtest::read_file(path);
  ASSERT_EQ(vxhost::read_deferred(whole).records.size(), 2u);

  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("killed before write " + std::to_string(k));
    fs::remove(path);
    ASSERT_EQ(run_and_kill(dir, x, y, k, stopped), k - 1);
    ASSERT_TRUE(stopped);
    const std::string left = vxtest::read_file(path);
    ASSERT_EQ(left.substr(0, kLinesRecord.size()), kLinesRecord);
    ASSERT_EQ(left, whole.substr(0, left.size()));
    if (k > 1) {
      EXPECT_THROW(vxhost::read_deferred(left), vxhost::DeferredFormatError);
    }

    auto next = start_in(dir);
    ASSERT_EQ(next->defer(2, "big.dg"), 'C');
    ASSERT_EQ(next->lines(kX, kY).reply, 'L');
    ASSERT_EQ(next->wrap(), 'X');
    const std::string said = messages_of(*next);
    const std::string cut = "Deferred graphics file 'big.dg': incomplete last record cut off (" +
                            std::to_string(left.size() - kLinesRecord.size()) + " bytes).\n";
    EXPECT_EQ(count_of(said, cut), k > 1 ? 1u : 0u) << said;
    EXPECT_EQ(count_of(said, "Deferred graphics file"), k > 1 ? 1u : 0u);
    const std::string mended = vxtest::read_file(path);
    EXPECT_EQ(mended, kLinesRecord + kLinesRecord);
    ASSERT_NO_THROW(vxhost::read_deferred(mended));
  }
  fs::remove_all(dir);
}

}  // namespace
