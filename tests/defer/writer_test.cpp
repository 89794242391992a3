// The writer in-process: its parameter block record with a block filled
// here, a close that fails, and the check of a file it appends to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/bgrp.h"
#include "defer/defer.h"
#include "defer/file_check.h"
#include "support/driver_fixture.h"
#include "support/fd_capture.h"

namespace vx {
namespace {

TEST(Amset, EveryRecordedIndexInGroupOrder) {
  const std::string dir = vxtest::scratch_dir();
  const std::string path = dir + "/block.dg";
  const auto saved = g_bgrp;
  for (int k = 1; k <= kBgrpSize; ++k) bgrp(k) = static_cast<float>(k) + 0.5f;
  {
    vxtest::FdCapture err(2);
    winitz();
    wcopyz(2, path.c_str(), static_cast<int>(path.size()));
    amset();
    wclosz();
    EXPECT_EQ(err.text(), "Deferred Graphics on\nDeferred Graphics turned off\n");
  }
  g_bgrp = saved;
  winitz();

  const int groups[][2] = {{8, 4}, {14, 2}, {18, 1}, {40, 9}, {50, 17}, {79, 5}, {90, 8}, {101, 30}};
  std::string expected = "par 150\n";
  for (const auto& g : groups)
    for (int k = g[0]; k < g[0] + g[1]; ++k)
      expected += " " + std::to_string(k) + " " + std::to_string(k) + ".5\n";
  EXPECT_EQ(vxtest::read_file(path), expected);
  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}

// A close that fails (on a network file system or over quota, data the
// system could only write out then) is reported as a failed write, and the
// writer is off.  Such a close cannot be had on a local file system: the
// descriptor is closed behind the writer's back, so its own close fails.
TEST(DeferredClose, AFailedCloseIsReportedAsAFailedWrite) {
  const std::string dir = vxtest::scratch_dir();
  const std::string path = dir + "/closed.dg";
  const float x[] = {0.1f, 0.5f}, y[] = {0.2f, 0.0f};
  winitz();
  {
    vxtest::FdCapture err(2);
    wcopyz(2, path.c_str(), static_cast<int>(path.size()));
    wlinsz(x, y, 2);
    ASSERT_EQ(::close(cdefer.dfunit), 0);
    wclosz();
    EXPECT_EQ(err.text(), "Deferred Graphics on\nError writing '" + path +
                              "': Bad file descriptor\nDeferred Graphics turned off\n");
  }
  EXPECT_EQ(cdefer.dfunit, 0);
  EXPECT_EQ(cdefer.dfmode, 0);
  EXPECT_EQ(vxtest::read_file(path), "lines 2\n 0.1 0.2\n 0.5  0\n");
  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}

// A file that cannot be read is not judged: it is left as it is.
TEST(DeferredFileCheck, AFileThatCannotBeReadIsUnreadable) {
  const std::string dir = vxtest::scratch_dir();
  const std::string path = dir + "/write-only.dg";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "lines 2\n", 8), 8);
  const deferred::FileCheck check = deferred::check_file(fd, 8);
  EXPECT_EQ(check.state, deferred::FileState::Unreadable);
  EXPECT_EQ(check.error, EBADF);
  ::close(fd);
  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}

// The lines of a file reach the check in pieces: a record cut anywhere in a
// file far larger than one piece is found, and a whole one is whole.
TEST(DeferredFileCheck, LinesAcrossPiecesOfTheRead) {
  std::string whole;
  for (int i = 0; i < 20000; ++i) whole += "lines 1\n 0." + std::to_string(i) + " 0.5\n";
  const std::string dir = vxtest::scratch_dir();
  const std::string path = dir + "/big.dg";
  for (const std::size_t cut : {whole.size(), whole.size() - 1, whole.size() - 7, std::size_t{40000}}) {
    SCOPED_TRACE(cut);
    {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_EQ(::write(fd, whole.data(), cut), static_cast<ssize_t>(cut));
      ::close(fd);
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    const deferred::FileCheck check = deferred::check_file(fd, static_cast<off_t>(cut));
    ::close(fd);
    const std::size_t last = whole.rfind("lines 1\n", cut - 1);
    if (cut == whole.size()) {
      EXPECT_EQ(check.state, deferred::FileState::Whole);
    } else {
      EXPECT_EQ(check.state, deferred::FileState::CutTail);
      EXPECT_EQ(check.keep, static_cast<off_t>(last));
    }
    EXPECT_EQ(deferred::check_text(std::string_view(whole).substr(0, cut)).keep, check.keep);
  }
  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace vx
