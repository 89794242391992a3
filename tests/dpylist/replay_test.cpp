#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bgrp.h"
#include "core/diag.h"
#include "dpylist/display_list.h"
#include "dpylist/list.h"
#include "dpylist/refresh.h"

namespace vx {
namespace {

// What the fake targets saw: one line per call, with the elements of the
// block that tell which parameters were in force.
struct Trace {
  std::vector<std::string> calls;
  int exposures_left = -1;  // newly_exposed reports a change on this call
  int init_result = 1;
  bool throw_on_lines = false;
};
Trace trace;

void note(const std::string& what) {
  trace.calls.push_back(what + " b8=" + std::to_string(static_cast<int>(bgrp(bg_line_type))) +
                        " b96=" + std::to_string(static_cast<int>(bgrp(bg_message_control))) +
                        " b1=" + std::to_string(static_cast<int>(bgrp(1))) +
                        " b150=" + std::to_string(static_cast<int>(bgrp(150))));
}

void fake_lines(std::span<const float>, std::span<const float>, int n) {
  if (trace.throw_on_lines) throw RequestExit{'A'};
  note("lines" + std::to_string(n));
}
void fake_polygon(std::span<const float>, std::span<const float>, int) { note("polygon"); }
void fake_points(std::span<const float>, std::span<const float>, int) { note("points"); }
void fake_segments(std::span<const float>, std::span<const float>, std::span<const float>,
                   std::span<const float>, int) {
  note("segments");
}
void fake_text(float, float, const char* text, int n, float) {
  note("text " + std::string(text, static_cast<std::size_t>(n)));
}
void fake_image(std::span<const float>, std::span<const float>, std::span<const float>, int, int,
                int, float, float, float) {
  note("image");
}

const TerminalTarget fake_terminal = {
    [] { note("eject"); },
    [] { note("flush"); },
    [] { return trace.exposures_left-- == 0 ? 1 : 0; },
    fake_lines,
    fake_polygon,
    fake_points,
    fake_segments,
    fake_text,
    fake_image,
    [](BrushEntry&, const int& mode) { note("brush mode " + std::to_string(mode)); },
    [](SpinEntry&, const int& mode) { note("spin mode " + std::to_string(mode)); },
};

const PrinterBackend fake_printer = {
    [](const float* params, int n) {
      for (int i = 0; i < n; ++i) g_bgrp[static_cast<std::size_t>(i)] = params[i];
      note("init" + std::to_string(n));
      return trace.init_result;
    },
    fake_lines,
    fake_polygon,
    fake_points,
    fake_segments,
    fake_text,
    [](std::span<const float> pairs, int n) {
      amdiff(pairs, n);
      note("amdiff");
    },
    [] { note("brush"); },
    [] { note("spin"); },
    fake_image,
    [] { note("flush"); },
    [] { note("wrap"); },
};

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delete_displaylist(set_displaylist(nullptr));
    trace = Trace{};
    refresh_state = RefreshState{};
    for (int i = 1; i <= kBgrpSize; ++i) bgrp(i) = static_cast<float>(i);
    live_ = g_bgrp;
  }
  void TearDown() override {
    ::testing::internal::CaptureStderr();
    delete_displaylist(set_displaylist(nullptr));
    ::testing::internal::GetCapturedStderr();
    refresh_state = RefreshState{};
  }

  // A snapshot of 130 values (element i = 1000 + i), then a page.
  static void record_page() {
    std::vector<float> initial(130);
    for (int i = 0; i < 130; ++i) initial[static_cast<std::size_t>(i)] = 1001.0f + i;
    initial[bg_line_type - 1] = 1;
    dinitz(initial, 130);
    dlinsz(std::vector<float>{0, 1}, std::vector<float>{0, 1}, 2);
    ddiffz(std::vector<float>{8, 2}, 2);
    dtextz(0, 0, "hi", 2, 0);
    const std::vector<float> one{1};
    const std::vector<int> ione{0};
    dspinz(one, 1, 1, 0, ione, {}, 'x', ione, 1);
    dbrshz(one, 1, 1, 0, 0, 0, 0, ione, {}, ione, {}, ione, ione, 0, 1);
  }

  std::array<float, kBgrpSize> live_{};
};

TEST_F(ReplayTest, RedrawReplaysWithRecordedParametersAndRestoresTheBlock) {
  record_page();
  get_displaylist()->entries.push_back(DisplayEntry{ForeignEntry{77}});
  dpntsz({}, {}, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(redraw_on(fake_terminal), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unknown display list type: 77.\n");
  EXPECT_EQ(trace.calls, (std::vector<std::string>{
                             "eject b8=8 b96=96 b1=1 b150=150",
                             "lines2 b8=1 b96=-1 b1=1001 b150=150",
                             "text hi b8=2 b96=-1 b1=1001 b150=150",
                             "points b8=2 b96=-1 b1=1001 b150=150",
                             "flush b8=2 b96=-1 b1=1001 b150=150",
                         }));
  EXPECT_EQ(g_bgrp, live_);
  EXPECT_EQ(refresh_state.refreshing_now, 0);
}

TEST_F(ReplayTest, RedrawCallsBrushAndSpinOnlyWhenEnabled) {
  record_page();
  refresh_state.redisplay_brush = 1;
  refresh_state.redisplay_spin = 1;
  EXPECT_EQ(redraw_on(fake_terminal), 1);
  ASSERT_EQ(trace.calls.size(), 6u);
  EXPECT_EQ(trace.calls[3].substr(0, 11), "spin mode 2");
  EXPECT_EQ(trace.calls[4].substr(0, 12), "brush mode 2");
}

TEST_F(ReplayTest, NewlyExposedScreenRestartsFromLiveParameters) {
  record_page();
  trace.exposures_left = 2;  // before the third entry
  EXPECT_EQ(redraw_on(fake_terminal), 1);
  EXPECT_EQ(trace.calls, (std::vector<std::string>{
                             "eject b8=8 b96=96 b1=1 b150=150",
                             "lines2 b8=1 b96=-1 b1=1001 b150=150",
                             "flush b8=1 b96=-1 b1=1001 b150=150",
                             "eject b8=8 b96=96 b1=1 b150=150",
                             "lines2 b8=1 b96=-1 b1=1001 b150=150",
                             "text hi b8=2 b96=-1 b1=1001 b150=150",
                             "flush b8=2 b96=-1 b1=1001 b150=150",
                         }));
  EXPECT_EQ(g_bgrp, live_);
}

TEST_F(ReplayTest, RedrawDoesNothingWhenDisabledOrWithoutList) {
  EXPECT_EQ(redraw_on(fake_terminal), 0);
  record_page();
  refresh_state.can_refresh = 0;
  EXPECT_EQ(redraw_on(fake_terminal), 0);
  EXPECT_TRUE(trace.calls.empty());
}

TEST_F(ReplayTest, AbortedRedrawStillRestoresTheBlock) {
  record_page();
  trace.throw_on_lines = true;
  EXPECT_THROW(redraw_on(fake_terminal), RequestExit);
  EXPECT_EQ(g_bgrp, live_);
  EXPECT_EQ(refresh_state.refreshing_now, 0);
}

TEST_F(ReplayTest, PrinterReplayDispatchesInOrderThenFlushesAndWraps) {
  record_page();
  EXPECT_EQ(replay_to_printer(fake_printer), 1);
  EXPECT_EQ(trace.calls, (std::vector<std::string>{
                             "init130 b8=1 b96=1096 b1=1001 b150=150",
                             "lines2 b8=1 b96=1096 b1=1001 b150=150",
                             "amdiff b8=2 b96=1096 b1=1001 b150=150",
                             "text hi b8=2 b96=-1 b1=1001 b150=150",
                             "spin b8=2 b96=-1 b1=1001 b150=150",
                             "brush b8=2 b96=-1 b1=1001 b150=150",
                             "flush b8=2 b96=-1 b1=1001 b150=150",
                             "wrap b8=2 b96=-1 b1=1001 b150=150",
                         }));
  EXPECT_EQ(g_bgrp, live_);
}

TEST_F(ReplayTest, RefusedPageStopsThePrinterReplay) {
  record_page();
  trace.init_result = 0;
  EXPECT_EQ(replay_to_printer(fake_printer), 0);
  ASSERT_EQ(trace.calls.size(), 1u);
  EXPECT_EQ(trace.calls[0].substr(0, 7), "init130");
  EXPECT_EQ(g_bgrp, live_);
}

TEST_F(ReplayTest, PrinterReplayWithoutListWritesNothing) {
  EXPECT_EQ(replay_to_printer(fake_printer), 0);
  EXPECT_EQ(to_postscript(), 0);
  EXPECT_EQ(to_laserjet(), 0);
  EXPECT_TRUE(trace.calls.empty());
}

}  // namespace
}  // namespace vx
