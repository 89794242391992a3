// Interrupts inside terminal output and terminal reads end the request with
// the string terminator on the terminal and the reply "B".
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "capture.h"
#include "core/bgrp.h"
#include "core/diag.h"
#include "core/interrupt.h"
#include "core/pipe.h"
#include "regis/regis.h"

namespace vx {
namespace {

using test::StderrCapture;

const std::string kEsc = "\033";

// SIGINT caught by the bracket as in a driver started with it enabled, and
// the reply descriptor on a pipe; the dispositions come back afterwards.
class InterruptTest : public testing::Test {
 protected:
  void SetUp() override {
    signal(SIGINT, SIG_DFL);
    init_signals();
    ASSERT_EQ(::pipe(reply_), 0);
    saved_reply_fd_ = g_reply_fd;
    g_reply_fd = reply_[1];
  }
  void TearDown() override {
    g_reply_fd = saved_reply_fd_;
    ::close(reply_[0]);
    ::close(reply_[1]);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
  }
  // The reply bytes written so far.
  std::string replies() {
    ::fcntl(reply_[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char c;
    while (::read(reply_[0], &c, 1) == 1) out.push_back(c);
    return out;
  }

  int reply_[2] = {-1, -1};
  int saved_reply_fd_ = -1;
};

TEST_F(InterruptTest, PendingInterruptEndsADrawingAfterTheWrite) {
  StderrCapture err;
  bracket_open();
  zseekz(5, 6);
  g_interrupt_pending = 1;  // as the handler leaves it
  try {
    zlinez(7, 8);
    ADD_FAILURE() << "the vector did not end the request";
  } catch (const RequestExit& e) {
    EXPECT_EQ(e.reply, 'B');
  }
  zlinez(9, 9);  // outside the request's bracket nothing is pending any more
  const std::string out = err.text();
  EXPECT_TRUE(out.ends_with("V[7,8]" + kEsc + "\\" + "V[9,9]")) << out;
  EXPECT_EQ(replies(), "B");
}

TEST_F(InterruptTest, SigintDuringTheNewFramePauseEndsTheRequest) {
  // Standard input that never delivers: the pause read waits until SIGINT.
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  const int saved_in = ::dup(0);
  ::dup2(in[0], 0);
  vt125com = Vt125Common{1, 1, 2, -240};
  bgrp(bg_device_code) = -240.0f;

  std::atomic<bool> done{false};
  const pthread_t main_thread = pthread_self();
  std::thread user([&] {
    while (!done) {
      pthread_kill(main_thread, SIGINT);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  StderrCapture err;
  bracket_open();
  char reply = 0;
  try {
    zejecz();
  } catch (const RequestExit& e) {
    reply = e.reply;
  }
  done = true;
  user.join();
  ::dup2(saved_in, 0);
  ::close(saved_in);
  ::close(in[0]);
  ::close(in[1]);

  EXPECT_EQ(reply, 'B');
  const std::string prompt = kEsc + "PpP[0,20]T(D0S1D0)T'GO?'" + kEsc + "\\";
  EXPECT_EQ(err.text(), kEsc + "PpS(A[0,479][799,0])" + kEsc + "\\" + kEsc + "[1;6f" + kEsc +
                            "[1;2r" + prompt + prompt + kEsc + "\\");
  EXPECT_EQ(replies(), "B");
}

}  // namespace
}  // namespace vx
