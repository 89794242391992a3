// The deferred graphics file, written by the real driver and compared byte
// for byte.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/formats/deferred_reader.h"
#include "runtime/encode.h"
#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

// Device parameters with no pause at a new frame (the terminal would wait
// for a key before each eject).
const float kNoPause[4] = {0.0f, 1.0f, 2.0f, -240.0f};

// A driver with the terminal on a pipe, initialised, in a scratch directory.
class DeferredFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vxtest::scratch_dir();
    path_ = dir_ + "/plot.dg";
  }
  void TearDown() override {
    driver_.reset();
    DIR* d = ::opendir(dir_.c_str());
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ::unlink((dir_ + "/" + e->d_name).c_str());
    ::closedir(d);
    ::rmdir(dir_.c_str());
  }
  Driver& start(vxhost::TerminalKind terminal = vxhost::TerminalKind::Pipe) {
    vxhost::DriverOptions o = vxtest::driver_options();
    o.terminal = terminal;
    o.working_dir = dir_;
    driver_ = std::make_unique<Driver>(o);
    block_ = driver_->init_with(kNoPause);
    return *driver_;
  }
  std::string file() const { return vxtest::read_file(path_); }

  std::string dir_, path_;
  std::unique_ptr<Driver> driver_;
  vxhost::Block block_{};
};

// The free-format text of one data line "index value", as the encoder makes it.
std::string data_line(int index, float value) {
  vx::encoder_reset();
  vx::enc_int(index);
  vx::enc_real(value);
  std::string s(vx::encbfc, static_cast<std::size_t>(vx::encbfl));
  vx::encoder_reset();
  return s + "\n";
}

// The parameter block record for the given block values.
std::string par_record(const vxhost::Block& b) {
  const int groups[][2] = {{8, 4}, {14, 2}, {18, 1}, {40, 9}, {50, 17}, {79, 5}, {90, 8}, {101, 30}};
  std::string s = "par 150\n";
  for (const auto& g : groups)
    for (int k = g[0]; k < g[0] + g[1]; ++k) s += data_line(k, b[static_cast<std::size_t>(k - 1)]);
  return s;
}

const std::vector<float> kX{0.1f, 0.5f};
const std::vector<float> kY{0.2f, 0.0f};
const char kLinesRecord[] = "lines 2\n 0.1 0.2\n 0.5  0\n";

TEST_F(DeferredFile, PolylineTextAndOtherRecords) {
  Driver& d = start();
  ASSERT_EQ(d.defer(2, path_), 'C');
  EXPECT_EQ(d.lines(kX, kY).reply, 'L');
  EXPECT_EQ(d.text(0.5f, 0.25f, 0.5f, "abc  ").reply, 'T');
  const std::vector<float> px{1.0f}, py{-2.5f};
  d.points(px, py);
  d.polygon(kX, kY);
  const std::vector<float> x1{0.0f}, y1{1e6f}, x2{1.5e-5f}, y2{-0.001f};
  d.segments(x1, y1, x2, y2);
  const std::vector<float> none;
  d.lines(none, none);
  EXPECT_EQ(d.wrap(), 'X');
  EXPECT_EQ(file(), std::string(kLinesRecord) +
                        "text 0.5 0.25 0.5 5\nabc\n"
                        "points 1\n 1 -2.5\n"
                        "polygon 2\n 0.1 0.2\n 0.5  0\n"
                        "segs 1\n  0 1e6 1.5e-5 -0.001\n"
                        "lines 0\n");
  EXPECT_TRUE(d.wait_terminal("Deferred Graphics on\n"));
  EXPECT_TRUE(d.wait_terminal("Deferred Graphics turned off\n"));
}

TEST_F(DeferredFile, TextLongerThanTheLineKeepsItsFirst256Characters) {
  Driver& d = start();
  d.defer(2, path_);
  std::string s(300, 'w');
  s[255] = 'E';
  d.text(0.0f, 1.0f, 0.0f, s);
  d.wrap();
  EXPECT_EQ(file(), "text  0 1  0 300\n" + s.substr(0, 256) + "\n");
}

TEST_F(DeferredFile, NewlinesInATextAreWrittenAsBlanksSoTheFileReadsBack) {
  Driver& d = start();
  d.defer(2, path_);
  EXPECT_EQ(d.text(0.5f, 0.5f, 0.0f, "two\nlines\n").reply, 'T');
  EXPECT_EQ(d.text(0.5f, 0.5f, 0.0f, "\n").reply, 'T');
  EXPECT_EQ(d.lines(kX, kY).reply, 'L');
  d.wrap();
  EXPECT_EQ(file(), "text 0.5 0.5  0 10\ntwo lines\ntext 0.5 0.5  0 1\n\n" + std::string(kLinesRecord));
  const vxhost::DeferredFile back = vxhost::read_deferred(file());
  ASSERT_EQ(back.records.size(), 3u);
  EXPECT_EQ(back.records[0].text, "two lines");
  EXPECT_EQ(back.records[0].blanks, 1u);
  EXPECT_EQ(back.records[2].kind, vxhost::RecordKind::Lines);
}

TEST_F(DeferredFile, DiffRecordsOnlyFlaggedIndices) {
  Driver& d = start();
  d.defer(2, path_);
  const float only_unflagged[] = {6.0f, 1.0f, 200.0f, 3.0f};
  EXPECT_EQ(d.set_params(only_unflagged), 'D');
  const float mixed[] = {8.0f, 2.0f, 200.0f, 5.0f, 6.0f, 0.5f, 130.9f, 0.25f};
  d.set_params(mixed);
  d.wrap();
  EXPECT_EQ(file(), "diff 4\n 8 2\n 130 0.25\n");
}

TEST_F(DeferredFile, ParameterBlockAfterAnEmptyFrameThenEjects) {
  Driver& d = start();
  // Values in several groups, set before the file is open (so not recorded).
  const float changes[] = {8.0f, 3.0f,   50.0f,  0.25f, 18.0f, 1e10f,
                           97.0f, -1.5e-5f, 130.0f, 12.5f, 12.0f, 9.0f};
  d.set_params(changes);
  for (std::size_t i = 0; i < std::size(changes); i += 2)
    block_[static_cast<std::size_t>(changes[i]) - 1] = changes[i + 1];
  d.defer(2, path_);
  EXPECT_EQ(d.eject(), 'E');  // nothing drawn: the whole block
  const std::string par = par_record(block_);
  ASSERT_EQ(file(), par);
  EXPECT_EQ(std::count(par.begin(), par.end(), '\n'), 77);
  EXPECT_EQ(par.substr(0, 13), "par 150\n 8 3\n");
  EXPECT_NE(par.find("\n 18 1e10\n"), std::string::npos);
  EXPECT_NE(par.find("\n 97 -1.5e-5\n 101"), std::string::npos);
  EXPECT_NE(par.find("\n 130 12.5\n"), std::string::npos);
  EXPECT_EQ(par.find("\n 12 "), std::string::npos);  // not a recorded index

  d.lines(kX, kY);
  d.eject();
  d.eject();  // two in a row: two ejects
  d.wrap();
  EXPECT_EQ(file(), par + kLinesRecord + "eject\neject\n");
}

TEST_F(DeferredFile, AppendsToAnExistingFile) {
  {
    std::ofstream old(path_);
    old << "old contents\nkept\n";
  }
  Driver& d = start();
  d.defer(2, path_);
  d.lines(kX, kY);
  d.wrap();
  EXPECT_EQ(file(), std::string("old contents\nkept\n") + kLinesRecord);
}

// A dropped frame is cut off the file at once: the parameter block that
// replaces it is the end of the file, no text of the dropped frame is left
// behind it, and the close needs no end markers.
TEST_F(DeferredFile, DroppedFrameInAskingModeIsCutOff) {
  Driver& d = start();
  d.defer(1, path_);
  EXPECT_TRUE(d.wait_terminal("Deferred Graphics on - ask about each frame\n"));
  std::vector<float> x, y;
  for (int i = 0; i < 100; ++i) {
    x.push_back(0.125f * static_cast<float>(i));
    y.push_back(1.0f / static_cast<float>(i + 3));
  }
  d.lines(x, y);
  const std::string dropped = file();
  const std::string par = par_record(block_);
  EXPECT_EQ(par.substr(0, 13), "par 150\n 8 1\n");  // the initial line type
  ASSERT_GT(dropped.size(), par.size() + 4);

  d.type("  \"no\"\n");
  EXPECT_EQ(d.eject(), 'E');  // dropped: the parameter block replaces it
  EXPECT_EQ(file(), par);

  d.type("\n");  // an empty answer keeps the frame
  EXPECT_EQ(d.wrap(), 'X');
  EXPECT_EQ(file(), par);
  // The terminal here is not a terminal device: no prompt before the close.
  ASSERT_TRUE(d.wait_terminal("Deferred Graphics turned off\n"));
  EXPECT_EQ(d.terminal_output().find("Save last frame?"), std::string::npos);
}

// When the file cannot be cut (here one sealed against shrinking), the
// dropped frame is overwritten in place, and the close writes the end
// marker at the end of the file and behind the last valid record.
TEST_F(DeferredFile, ADroppedFrameThatCannotBeCutIsEndedByEndMarkers) {
  const int fd = ::memfd_create("sealed.dg", MFD_ALLOW_SEALING);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
  auto contents = [fd] {
    std::string text(1 << 16, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
  };
  Driver& d = start();
  d.defer(1, "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd));
  std::vector<float> x, y;
  for (int i = 0; i < 100; ++i) {
    x.push_back(0.125f * static_cast<float>(i));
    y.push_back(1.0f / static_cast<float>(i + 3));
  }
  d.lines(x, y);
  const std::string dropped = contents();
  const std::string par = par_record(block_);
  ASSERT_GT(dropped.size(), par.size() + 4);

  d.type("no\n");
  EXPECT_EQ(d.eject(), 'E');  // dropped: the parameter block overwrites it
  EXPECT_EQ(contents(), par + dropped.substr(par.size()));
  d.type("\n");
  EXPECT_EQ(d.wrap(), 'X');
  EXPECT_EQ(contents(), par + "EoF\n" + dropped.substr(par.size() + 4) + "EoF\n");
  const vxhost::DeferredFile back = vxhost::read_deferred(contents());
  EXPECT_EQ(back.records.size(), 1u);
  ::close(fd);
}

TEST_F(DeferredFile, AskingModeAnswers) {
  struct Case {
    const char* answer;
    bool kept;
  };
  const Case cases[] = {{"yes\n", true}, {"N\n", false}, {" ,no\n", false}, {"\t \n", true},
                        {",\n", true},   {"'n'\n", false}, {"maybe not\n", true}};
  for (const Case& c : cases) {
    ::unlink(path_.c_str());
    Driver& d = start();
    d.defer(1, path_);
    d.lines(kX, kY);
    d.type(c.answer);
    d.eject();
    d.type("y\n");
    d.wrap();
    if (c.kept) {
      EXPECT_EQ(file(), std::string(kLinesRecord) + "eject\n") << c.answer;
    } else {
      // The block overwrote the shorter frame entirely: no dropped text left.
      EXPECT_EQ(file(), par_record(block_)) << c.answer;
    }
  }
}

TEST_F(DeferredFile, EndOfInputAtThePromptKeepsTheFrame) {
  Driver& d = start();
  d.defer(1, path_);
  d.lines(kX, kY);
  // The user's input ends: our end of the input pipe is replaced by /dev/null.
  const int null_fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(null_fd, 0);
  ::dup2(null_fd, d.terminal_fd());
  ::close(null_fd);
  EXPECT_EQ(d.eject(), 'E');
  EXPECT_EQ(d.wrap(), 'X');
  EXPECT_EQ(file(), std::string(kLinesRecord) + "eject\n");
}

TEST_F(DeferredFile, PromptOnATerminal) {
  Driver& d = start(vxhost::TerminalKind::Pty);
  d.defer(1, path_);
  d.lines(kX, kY);
  d.type("n\n");
  EXPECT_EQ(d.eject(), 'E');
  EXPECT_TRUE(d.wait_terminal("Save last frame? "));
  EXPECT_EQ(file(), par_record(block_));
}

TEST_F(DeferredFile, InterruptAtThePromptEndsTheRequestAndKeepsTheFrameOpen) {
  Driver& d = start(vxhost::TerminalKind::Pty);
  d.defer(1, path_);
  d.lines(kX, kY);
  d.send_byte('E');
  ASSERT_TRUE(d.wait_terminal("Save last frame? "));
  // The driver may not yet be inside its read: repeat until it answers.
  for (int i = 0; i < 50 && !d.reply_ready(200); ++i) d.interrupt();
  EXPECT_EQ(d.read_byte(), 'B');
  EXPECT_TRUE(d.wait_terminal("\033\\"));
  EXPECT_EQ(file(), kLinesRecord);  // nothing decided yet
  d.type("y\n");
  EXPECT_EQ(d.eject(), 'E');  // asked again
  EXPECT_EQ(file(), std::string(kLinesRecord) + "eject\n");
}

TEST_F(DeferredFile, NoEjectWhenBgrp127IsPositive) {
  Driver& d = start();
  d.defer(1, path_);
  const float no_eject[] = {127.0f, 1.0f};
  d.set_params(no_eject);
  // Nothing is typed: if "E" asked, it would wait for an answer.
  EXPECT_EQ(d.eject(), 'E');
  d.type("\n");
  d.wrap();
  EXPECT_EQ(file(), "diff 2\n 127 1\n");
}

TEST_F(DeferredFile, SecondWrapUpDoesNothing) {
  Driver& d = start();
  d.defer(2, path_);
  d.lines(kX, kY);
  EXPECT_EQ(d.wrap(), 'X');
  EXPECT_EQ(d.wrap(), 'X');
  d.lines(kX, kY);  // the writer is off
  EXPECT_EQ(d.sync(), 'W');
  EXPECT_EQ(file(), kLinesRecord);
  // A later message, so that everything before it has been collected.
  d.defer(1, dir_ + "/later.dg");
  ASSERT_TRUE(d.wait_terminal("Deferred Graphics on - ask about each frame\n"));
  const std::string out = d.terminal_output();
  const std::string off = "Deferred Graphics turned off\n";
  ASSERT_NE(out.find(off), std::string::npos);
  EXPECT_EQ(out.find(off, out.find(off) + 1), std::string::npos);
}

TEST_F(DeferredFile, FailedOpenLeavesTheWriterOff) {
  Driver& d = start();
  const std::string first = dir_ + "/first.dg";
  d.defer(2, first);
  d.lines(kX, kY);
  EXPECT_EQ(d.defer(2, dir_ + "/missing/dir/file"), 'A');
  EXPECT_TRUE(d.wait_terminal("Error: Cannot open deferred graphics file\n"));
  d.lines(kX, kY);
  d.eject();
  d.wrap();
  EXPECT_EQ(vxtest::read_file(first), kLinesRecord);  // closed by the second "C"
  d.defer(2, path_);  // a successful open turns it on again
  d.lines(kX, kY);
  d.wrap();
  EXPECT_EQ(file(), kLinesRecord);
}

TEST_F(DeferredFile, ModeZeroAndRecordsBeforeInitialisation) {
  vxhost::DriverOptions o = vxtest::driver_options();
  Driver d(o);
  d.defer(2, path_);  // before "I": no index is flagged yet
  const float pair[] = {8.0f, 2.0f};
  d.set_params(pair);
  d.lines(kX, kY);
  d.init_with(kNoPause);  // the writer is reset: the file stays open but gets nothing
  d.lines(kX, kY);
  d.eject();
  EXPECT_EQ(file(), kLinesRecord);

  const std::string quiet = dir_ + "/quiet.dg";
  d.defer(0, quiet);  // mode 0 opens the file and records nothing
  d.lines(kX, kY);
  d.eject();
  d.wrap();
  EXPECT_EQ(vxtest::read_file(quiet), "");
  EXPECT_EQ(file(), kLinesRecord);
}

TEST_F(DeferredFile, EmptyNameCreatesATemporaryFileInTheCurrentDirectory) {
  Driver& d = start();
  d.defer(2, "");
  d.lines(kX, kY);
  d.wrap();
  std::vector<std::string> names;
  DIR* dir = ::opendir(dir_.c_str());
  while (dirent* e = ::readdir(dir))
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  ::closedir(dir);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("VXtemp.", 0), 0u);
  EXPECT_EQ(names[0].size(), 13u);
  EXPECT_EQ(vxtest::read_file(dir_ + "/" + names[0]), kLinesRecord);
}

}  // namespace
