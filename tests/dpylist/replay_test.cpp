/*
 * Replays a recorded page to fake devices and compares the calls they saw, each noted with the
 * parameters in force at that moment. redraw_on drives the fake screen and replay_to_printer the
 * fake printer; both load recorded parameters into the global block g_bgrp while they run and must
 * put the live values back, also when the replay is cut short. The devices write to one global
 * trace, which SetUp resets together with refresh_state, the list and the block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bgrp.h"
#include "core/diag.h"
#include "core/null_device.h"
#include "dpylist/list.h"
#include "dpylist/recorders.h"
#include "dpylist/replay.h"
#include "server/backends.h"
#include "server/printgraph.h"

namespace vx {
namespace {

// What the recording devices saw: one line per call, with the elements of the
// block that tell which parameters were in force.
struct Trace {
  std::vector<std::string> calls;
  int exposures_left = -1;  // newly_exposed reports a change on this call
  int init_result = 1;
  bool throw_on_lines = false;
};
Trace trace;

// Live element i is i and recorded element i is 1000 + i, so b1 tells whose block is in force: 1
// or 1001. b150 lies beyond the 130 recorded values and stays 150 throughout.
void note(const std::string& what) {
  trace.calls.push_back(what + " b8=" + std::to_string(static_cast<int>(bgrp(bg_line_type))) +
                        " b96=" + std::to_string(static_cast<int>(bgrp(bg_message_control))) +
                        " b1=" + std::to_string(static_cast<int>(bgrp(1))) +
                        " b150=" + std::to_string(static_cast<int>(bgrp(150))));
}

// The screen: every call noted.
class RecordingDevice : public Device {
 public:
  DevicePolicy policy() const override { return {}; }
  void seek(DevicePoint) override { note("seek"); }
  void line(DevicePoint) override { note("line"); }
  void character(char, float) override { note("character"); }
  void flush() override { note("flush"); }
  void lines(const PathView& p) override {
    // Leaves before the call is noted, as a request given up in the middle of a replay would.
    if (trace.throw_on_lines) throw RequestExit{'A'};
    note("lines" + std::to_string(p.n));
  }
  void segments(const SegmentsView&) override { note("segments"); }
  void points(const PathView&) override { note("points"); }
  void polygon(const PathView&) override { note("polygon"); }
  void text(const TextView& t) override {
    note("text " + std::string(t.text, static_cast<std::size_t>(t.n)));
  }
  void image(const ImageView&) override { note("image"); }
  void brush(BrushEntry&, int mode) override { note("brush mode " + std::to_string(mode)); }
  void spin(SpinEntry&, int mode) override { note("spin mode " + std::to_string(mode)); }
  void new_frame() override { note("eject"); }
  void wrap_up() override { note("wrap"); }
  // The count is tested before it drops: from 2, the first two polls say no and the third says
  // yes, once. The default of -1 is already past zero, so no change is reported.
  bool newly_exposed() override { return trace.exposures_left-- == 0; }
};

// A printer also notes the pages it begins and the parameter changes.
class RecordingPrinter final : public RecordingDevice {
 public:
  void change_parameters(std::span<const float> pairs, int n) override {
    // Applied before it is noted, so the trace shows the new value: b8=2 for the pair 8, 2.
    amdiff(pairs, n);
    note("amdiff");
  }
  bool begin_page(std::span<const float> block) override {
    // Overwrites the front of the live block, even when the page is then refused, so the replay
    // has to restore it in both cases.
    std::copy(block.begin(), block.end(), g_bgrp.begin());
    note("init" + std::to_string(block.size()));
    return trace.init_result != 0;
  }
};

RecordingDevice fake_terminal;
RecordingPrinter fake_printer;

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
    // Releasing an entry of unknown type reports it on stderr; the capture keeps that out of the
    // test output.
    delete_displaylist(set_displaylist(nullptr));
    ::testing::internal::GetCapturedStderr();
    refresh_state = RefreshState{};
  }

  // A snapshot of 130 values (element i = 1000 + i), then a page.
  static void record_page() {
    std::vector<float> initial(130);
    for (int i = 0; i < 130; ++i) initial[static_cast<std::size_t>(i)] = 1001.0f + i;
    // Replaces 1008 by a starting line type of 1, so that the later change to 2 shows in the
    // trace. Block indexes start at 1, hence the subtraction.
    initial[bg_line_type - 1] = 1;
    dinitz(initial, 130);
    dlinsz(std::vector<float>{0, 1}, std::vector<float>{0, 1}, 2);
    ddiffz(std::vector<float>{8, 2}, 2);
    dtextz(0, 0, "hi", 2, 0);
    const std::vector<float> one{1};
    const std::vector<int> ione{0};
    dspinz({.data = one, .nr = 1, .nc = 1, .col_offsets = ione, .axis = 'x', .sel = ione, .flag = 1});
    dbrshz({.data = one, .nr = 1, .nc = 1, .col_offsets = ione, .row_offsets = ione, .work = ione,
            .sel = ione, .flag = 1});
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
  // The frame is cleared under the live block, before the recorded one is loaded. Spin and brush
  // are missing because their switches are off by default. The unknown entry is reported and
  // passed over, so the points after it are still drawn.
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
  // Eject, lines, text, spin, brush and flush; the parameter entries leave no line of their own in
  // a redraw.
  ASSERT_EQ(trace.calls.size(), 6u);
  EXPECT_EQ(trace.calls[3].substr(0, 11), "spin mode 2");
  EXPECT_EQ(trace.calls[4].substr(0, 12), "brush mode 2");
}

TEST_F(ReplayTest, NewlyExposedScreenRestartsFromLiveParameters) {
  record_page();
  trace.exposures_left = 2;  // before the third entry
  EXPECT_EQ(redraw_on(fake_terminal), 1);
  // The polls before the snapshot and the lines say no and the one before the parameter change
  // says yes, so the line type is still 1 at the first flush. The second eject shows b8=8: the
  // live block is back before the page starts over.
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
  // The exception reaches the caller, yet the block and refreshing_now are put back on the way
  // out.
  EXPECT_THROW(redraw_on(fake_terminal), RequestExit);
  EXPECT_EQ(g_bgrp, live_);
  EXPECT_EQ(refresh_state.refreshing_now, 0);
}

TEST_F(ReplayTest, PrinterReplayDispatchesInOrderThenFlushesAndWraps) {
  record_page();
  EXPECT_EQ(replay_to_printer(fake_printer, null_device()), 1);
  // Unlike in a redraw, element 96 keeps its recorded 1096 until the first parameter change has
  // gone to the printer, and is -1 from then on. Spin and brush are replayed although their
  // redisplay switches are at their defaults.
  EXPECT_EQ(trace.calls, (std::vector<std::string>{
                             "init130 b8=1 b96=1096 b1=1001 b150=150",
                             "lines2 b8=1 b96=1096 b1=1001 b150=150",
                             "amdiff b8=2 b96=1096 b1=1001 b150=150",
                             "text hi b8=2 b96=-1 b1=1001 b150=150",
                             "spin mode 2 b8=2 b96=-1 b1=1001 b150=150",
                             "brush mode 2 b8=2 b96=-1 b1=1001 b150=150",
                             "flush b8=2 b96=-1 b1=1001 b150=150",
                             "wrap b8=2 b96=-1 b1=1001 b150=150",
                         }));
  EXPECT_EQ(g_bgrp, live_);
}

TEST_F(ReplayTest, RefusedPageStopsThePrinterReplay) {
  record_page();
  trace.init_result = 0;
  EXPECT_EQ(replay_to_printer(fake_printer, null_device()), 0);
  // Refusal ends the replay at its first call: nothing is drawn, and neither flush nor wrap
  // follows.
  ASSERT_EQ(trace.calls.size(), 1u);
  EXPECT_EQ(trace.calls[0].substr(0, 7), "init130");
  EXPECT_EQ(g_bgrp, live_);
}

TEST_F(ReplayTest, PrinterReplayWithoutListWritesNothing) {
  EXPECT_EQ(replay_to_printer(fake_printer, null_device()), 0);
  for (const Backend& method : kBackends) {
    // A method may have no device, and then there is nothing to replay to.
    if (method.device != nullptr) {
      EXPECT_EQ(replay_to_printer(method.device(), null_device()), 0) << method.name;
    }
  }
  EXPECT_EQ(refresh_display(), 0);
  EXPECT_TRUE(trace.calls.empty());
}

}  // namespace
}  // namespace vx
