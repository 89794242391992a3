// The one write-all loop: every byte arrives in order however the
// descriptor takes them (short writes, a full non-blocking pipe, calls cut
// into pieces, a first call already made), and a write that fails ends it
// with its error.
#include "core/pipe.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace vx {
namespace {

// A pipe whose read end a thread drains into got; the write end may be
// made non-blocking and small, so writes come back short or with EAGAIN.
class Pipe {
 public:
  explicit Pipe(bool nonblocking) {
    EXPECT_EQ(::pipe(fds_), 0);
    ::fcntl(fds_[1], F_SETPIPE_SZ, 4096);
    if (nonblocking) ::fcntl(fds_[1], F_SETFL, ::fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
    reader_ = std::thread([this] {
      char piece[700];  // less than the pipe holds: the writer finds it part full
      for (;;) {
        const ssize_t r = ::read(fds_[0], piece, sizeof piece);
        if (r <= 0) break;
        got_.append(piece, static_cast<std::size_t>(r));
      }
    });
  }
  ~Pipe() { close_writer(); }
  int fd() const { return fds_[1]; }
  // Everything the reader received once the write end is closed.
  const std::string& received() {
    close_writer();
    return got_;
  }

 private:
  void close_writer() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
    if (reader_.joinable()) reader_.join();
    if (fds_[0] >= 0) ::close(fds_[0]);
    fds_[0] = -1;
  }
  int fds_[2] = {-1, -1};
  std::thread reader_;
  std::string got_;
};

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

int calls_after_first = 0;
void count_call() { ++calls_after_first; }

TEST(WriteAll, EveryByteArrivesInOrderOnBlockingAndFullNonBlockingPipes) {
  const std::string text = pattern(300000);
  for (const bool nonblocking : {false, true}) {
    Pipe p(nonblocking);
    std::size_t done = 0;
    EXPECT_EQ(write_all(p.fd(), text.data(), text.size(), done), 0) << nonblocking;
    EXPECT_EQ(done, text.size());
    EXPECT_EQ(p.received(), text) << nonblocking;
  }
}

TEST(WriteAll, PiecesBoundEachCallAndTheHookRunsBeforeEveryLaterCall) {
  const std::string text = pattern(10 * 4096 + 5);
  Pipe p(false);
  WriteRules rules;
  rules.before_next = count_call;
  rules.piece = 4096;
  calls_after_first = 0;
  std::size_t done = 0;
  EXPECT_EQ(write_all(p.fd(), text.data(), text.size(), done, rules), 0);
  // A blocking pipe takes each piece whole: eleven calls, ten after the first.
  EXPECT_EQ(calls_after_first, 10);
  EXPECT_EQ(p.received(), text);
}

TEST(WriteAll, TheRestAfterAFirstCallAlreadyMade) {
  const std::string text = pattern(20000);
  struct Case {
    long first;  // the first call's result
    int error;   // its errno when it failed
  } cases[] = {{1234, 0}, {0, 0}, {-1, EINTR}, {-1, EAGAIN}};
  for (const Case& c : cases) {
    Pipe p(true);
    // What the first call wrote is already there.
    if (c.first > 0) {
      ASSERT_EQ(::write(p.fd(), text.data(), static_cast<std::size_t>(c.first)), c.first);
    }
    errno = c.error;
    std::size_t done = 0;
    const int result = write_rest(p.fd(), text.data(), text.size(), c.first, done);
    if (c.first == 0) {
      // A call that took nothing of a text ends the loop.
      EXPECT_EQ(result, ENOSPC);
      EXPECT_EQ(done, 0u);
      continue;
    }
    EXPECT_EQ(result, 0) << c.first << " " << c.error;
    EXPECT_EQ(done, text.size());
    EXPECT_EQ(p.received(), text) << c.first << " " << c.error;
  }
}

TEST(WriteAll, AFailedWriteEndsTheLoopWithItsError) {
  std::size_t done = 1;
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(write_all(full, "abc", 3, done), ENOSPC);
  EXPECT_EQ(done, 0u);
  ::close(full);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  const auto old = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(write_all(fds[1], "abc", 3, done), EPIPE);
  EXPECT_EQ(done, 0u);
  std::signal(SIGPIPE, old);
  ::close(fds[1]);

  // A rule that refuses to try again ends it at the first failure: a full
  // non-blocking pipe that nobody reads.
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  const std::string text = pattern(100000);
  WriteRules once;
  once.again = [](int, int) { return false; };
  EXPECT_EQ(write_all(fds[1], text.data(), text.size(), done, once), EAGAIN);
  ASSERT_GT(done, 0u);
  ASSERT_LT(done, text.size());
  ::close(fds[1]);
  std::string in(text.size(), '\0');
  EXPECT_EQ(::read(fds[0], in.data(), in.size()), static_cast<ssize_t>(done));
  in.resize(done);
  EXPECT_EQ(in, text.substr(0, done));
  ::close(fds[0]);
}

TEST(WriteLine, TextAndNewlineArriveWholeOnAFullNonBlockingPipe) {
  const std::string text = pattern(50000);
  Pipe p(true);
  write_line(p.fd(), text.data(), text.size());
  write_line(p.fd(), "", 0);
  write_line(p.fd(), "end", 3);
  EXPECT_EQ(p.received(), text + "\n\nend\n");
}

}  // namespace
}  // namespace vx
