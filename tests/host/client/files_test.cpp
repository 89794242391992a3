/*
 * Runs write_all against real pipes and compares its WriteResult with the bytes that come out of
 * the read end. The cases are a full pipe that a thread drains, a full pipe that nobody drains,
 * and a pipe with no reader. read_all returns only at end of file or on an error, so the write end
 * has to be closed before its result can be had.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "host/client/files.h"

namespace {

// A pipe whose two ends are closed with the test.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    for (const int f : fd)
      if (f >= 0) ::close(f);
  }
  int read_end() const { return fd[0]; }
  int write_end() const { return fd[1]; }
  void close_read_end() {
    ::close(fd[0]);
    fd[0] = -1;
  }
};

std::string read_all(int fd) {
  std::string text;
  char piece[4096];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(piece, static_cast<std::size_t>(n));
  }
}

// More than a pipe holds, so that the writes come back short and full.
std::string many_bytes() {
  std::string bytes(1 << 20, '\0');
  // The period of 23 shares no factor with block sizes: a lost 4096-byte block shifts the letters
  // by 4096 % 23 = 2, so the comparison notices.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

TEST(WriteAll, WaitsAtAFullDescriptorUntilAllIsWritten) {
  for (const bool non_blocking : {false, true}) {
    Pipe p;
    if (non_blocking) {
      ASSERT_EQ(::fcntl(p.write_end(), F_SETFL, O_NONBLOCK), 0);
    }
    const std::string bytes = many_bytes();
    std::string received;
    // Must run before the write starts, since a blocking write of this size would never return
    // without a reader.
    std::thread reader([&] { received = read_all(p.read_end()); });
    const vxhost::WriteResult r = vxhost::write_all(p.write_end(), bytes);
    ::close(p.fd[1]);
    // With the write end closed, read_all sees end of file and join can return; -1 keeps ~Pipe
    // from closing the number again.
    p.fd[1] = -1;
    reader.join();
    EXPECT_EQ(r.error, 0) << "non-blocking " << non_blocking;
    EXPECT_EQ(r.written, bytes.size());
    EXPECT_TRUE(received == bytes) << "non-blocking " << non_blocking << ": " << received.size() << " bytes arrived";
  }
}

TEST(WriteAll, StopsAtAFullDescriptorAndSaysHowFarItGot) {
  Pipe p;
  ASSERT_EQ(::fcntl(p.write_end(), F_SETFL, O_NONBLOCK), 0);
  const std::string bytes = many_bytes();
  const vxhost::WriteResult r = vxhost::write_all(p.write_end(), bytes, vxhost::WhenFull::Stop);
  EXPECT_EQ(r.error, EAGAIN);
  ASSERT_GT(r.written, 0u);
  ASSERT_LT(r.written, bytes.size());
  // What went is the beginning, and the rest follows on from it.
  ::close(p.fd[1]);
  p.fd[1] = -1;
  EXPECT_TRUE(read_all(p.read_end()) == bytes.substr(0, r.written));
}

TEST(WriteAll, ReportsTheReasonWhenNobodyReads) {
  struct sigaction ignore {}, old {};
  // By default SIGPIPE would end the test process before write could return EPIPE.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &old), 0);
  for (const vxhost::WhenFull when_full : {vxhost::WhenFull::Wait, vxhost::WhenFull::Stop}) {
    Pipe p;
    p.close_read_end();
    const vxhost::WriteResult r = vxhost::write_all(p.write_end(), "bytes", when_full);
    EXPECT_EQ(r.error, EPIPE);
    EXPECT_EQ(r.written, 0u);
  }
  ::sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
