// The shared drawing algorithms read the device's policy: whether they clip,
// whether they report, the precision of the transform and how points are
// marked; and the members
// a device need not write have their documented defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/bgrp.h"
#include "core/null_device.h"
#include "core/transform.h"
#include "graphics/bounds.h"
#include "graphics/draw.h"
#include "graphics/terminal_block.h"
#include "records/entries.h"

namespace vx {
namespace {

struct Step {
  char what;  // 'm' seek, 'l' line, 'c' character, 'L' polyline request
  float x, y;
  int code = 0;  // for 'c': the character and its angle in degrees
  float angle = 0.0f;
  bool operator==(const Step&) const = default;
};

// Every pen step and character, under a policy the test chooses.
class PolicyDevice final : public NullDevice {
 public:
  explicit PolicyDevice(DevicePolicy policy) : policy_(policy) {}
  DevicePolicy policy() const override { return policy_; }
  void seek(DevicePoint p) override {
    steps.push_back({'m', p.x, p.y});
    at_ = p;
  }
  void line(DevicePoint p) override {
    steps.push_back({'l', p.x, p.y});
    at_ = p;
  }
  void character(char c, float angle) override { steps.push_back({'c', at_.x, at_.y, c, angle}); }
  void lines(const PathView&) override { steps.push_back({'L', 0.0f, 0.0f}); }
  std::vector<Step> steps;

 private:
  DevicePolicy policy_;
  DevicePoint at_;
};

constexpr DevicePolicy kTerminal{true, true, Precision::Single};
constexpr DevicePolicy kUnclipped{false, false, Precision::Single};
constexpr DevicePolicy kQuiet{true, false, Precision::Single};
constexpr DevicePolicy kWide{false, false, Precision::Wide};

class Policy : public ::testing::Test {
 protected:
  void SetUp() override {
    vxtest::initialise_default_block();
    ::testing::internal::CaptureStderr();
  }
  void TearDown() override { messages(); }
  std::string messages() {
    if (!capturing_) return {};
    capturing_ = false;
    return ::testing::internal::GetCapturedStderr();
  }
  bool capturing_ = true;
};

TEST_F(Policy, PolylineIsClippedOnlyWhenThePolicySaysSo) {
  const std::vector<float> x{0.5f, 5.0f, 0.6f}, y{0.5f, 0.5f, 0.5f};
  const Transform t = Transform::current();
  PolicyDevice unclipped(kUnclipped);
  draw_polyline(unclipped, {x, y, 3});
  const std::vector<Step> all{
      {'m', t.x(0.5f), t.y(0.5f)}, {'l', t.x(5.0f), t.y(0.5f)}, {'l', t.x(0.6f), t.y(0.5f)}};
  EXPECT_EQ(unclipped.steps, all);
  EXPECT_EQ(bgrp(bg_last_x), 0.6f);

  PolicyDevice clipped(kQuiet);
  draw_polyline(clipped, {x, y, 3});
  ASSERT_EQ(clipped.steps.size(), 4u);
  EXPECT_EQ(clipped.steps[1].x, bgrp(bg_clip_xmax));  // cut at the edge, there and back
  EXPECT_EQ(clipped.steps[2].x, bgrp(bg_clip_xmax));
  EXPECT_EQ(messages(), "");
}

TEST_F(Policy, PointsAndTextAreLeftOutAndReportedAsThePolicySays) {
  const std::vector<float> x{0.5f, 9.0f}, y{0.5f, 0.5f};
  bgrp(bg_plot_char) = 'o';
  const struct {
    DevicePolicy policy;
    std::size_t points_steps, text_steps;
    bool reported;
  } cases[] = {
      {kTerminal, 2, 2, true},    // the far point and the far character left out, reported
      {kQuiet, 2, 2, false},      // left out silently
      {kUnclipped, 4, 4, false},  // everything drawn where it falls
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy.clips + 2 * c.policy.reports);
    messages();
    ::testing::internal::CaptureStderr();
    capturing_ = true;
    PolicyDevice points(c.policy);
    mark_points(points, {x, y, 2});
    EXPECT_EQ(points.steps.size(), c.points_steps);
    // Two characters a long way apart: the second falls off the surface.
    bgrp(bg_char_width_in) = 5.0f;
    PolicyDevice text(c.policy);
    place_text(text, {0.5f, 0.5f, "ab", 2, 0.0f});
    EXPECT_EQ(text.steps.size(), c.text_steps);
    const std::string said = messages();
    EXPECT_EQ(said.find("Points") != std::string::npos, c.reported) << said;
    EXPECT_EQ(said.find("Text string: ab\n out of bounds") != std::string::npos, c.reported)
        << said;
    vxtest::initialise_default_block();
    bgrp(bg_plot_char) = 'o';
  }
}

TEST_F(Policy, EmptyRequestsAreReportedOnlyOnAReportingDevice) {
  for (const DevicePolicy policy : {kTerminal, kQuiet}) {
    messages();
    ::testing::internal::CaptureStderr();
    capturing_ = true;
    PolicyDevice dev(policy);
    draw_polyline(dev, {{}, {}, 1});
    mark_points(dev, {{}, {}, 0});
    place_text(dev, {0.5f, 0.5f, "", 0, 0.0f});
    const std::string said = messages();
    EXPECT_TRUE(dev.steps.empty());
    if (policy.reports) {
      EXPECT_NE(said.find("Needs at least 2 points"), std::string::npos) << said;
      EXPECT_NE(said.find("Number of points not positive"), std::string::npos) << said;
      EXPECT_NE(said.find("Number of characters not positive"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

TEST_F(Policy, PointsTextAndTheTextEndFollowThePrecision) {
  // A transform whose float and double products differ.
  bgrp(bg_x_scale) = 777.7f;
  bgrp(bg_x_offset) = 0.3f;
  const float ux = 0.123457f;
  const Transform t = Transform::current();
  ASSERT_NE(t.x(ux), t.wide_x(ux));
  bgrp(bg_plot_char) = '.';
  PolicyDevice single(kUnclipped), wide(kWide);
  mark_points(single, {std::vector<float>{ux}, std::vector<float>{0.5f}, 1});
  mark_points(wide, {std::vector<float>{ux}, std::vector<float>{0.5f}, 1});
  ASSERT_EQ(single.steps.size(), 2u);
  ASSERT_EQ(wide.steps.size(), 2u);
  EXPECT_EQ(single.steps[0].x, t.x(ux));
  EXPECT_EQ(wide.steps[0].x, t.wide_x(ux));

  // The end of a string in double, and in float, from the same starts; some
  // of them tell the two apart.
  bgrp(bg_string_angle) = 33.0f;
  float dx, dy, size, cx, cy;
  int rot;
  zcposz(dx, dy, size, cx, cy, rot);
  int differ = 0;
  for (const float sx : {0.1f, 0.123457f, 0.777f, 1000.1f}) {
    for (const int n : {7, 13, 101}) {
      for (const float adj : {0.3f, 0.77f}) {
        set_text_end(sx, 0.7f, n, adj, Precision::Wide);
        const float wide_end = bgrp(bg_text_end_x);
        const double along = static_cast<double>(adj) * n * size - size / 2.0;
        EXPECT_EQ(wide_end,
                  static_cast<float>(sx - along * cx + n * static_cast<double>(dx) - dx / 2.0));
        set_text_end(sx, 0.7f, n, adj, Precision::Single);
        EXPECT_NEAR(bgrp(bg_text_end_x), wide_end, 1e-3f * std::fabs(wide_end) + 1e-4f);
        if (bgrp(bg_text_end_x) != wide_end) ++differ;
      }
    }
  }
  EXPECT_GT(differ, 0);
  set_text_end(0.1f, 0.7f, 7, 0.3f, Precision::Single);
  const float single_end = bgrp(bg_text_end_x);
  // place_text leaves the end where the rule puts it.
  PolicyDevice text(kUnclipped);
  place_text(text, {0.1f, 0.7f, "abcdefg", 7, 0.3f});
  EXPECT_EQ(bgrp(bg_text_end_x), single_end);
}

TEST_F(Policy, ThePlotCharacterIsReadAsARealOrAsItsLowByte) {
  PolicyDevice real(kUnclipped);
  DevicePolicy byte_policy = kUnclipped;
  byte_policy.plot_code = PlotCode::Byte;
  PolicyDevice byte(byte_policy);
  const std::vector<float> x{0.5f}, y{0.5f};
  // 'L' for a symbol drawn, 'c' for a character, '-' for nothing.
  const struct {
    float value;
    char real_mark;
    int real_code;
    char byte_mark;
    int byte_code;
  } cases[] = {
      {65.0f, 'c', 65, 'c', 65},  {5.0f, 'L', 0, 'L', 0},
      {260.0f, 'c', 4, 'L', 0},    // the byte 4 is symbol 4
      {200.0f, 'c', -56, '-', 0},  // the byte is -56: a symbol out of the table
      {1e10f, 'c', -1, '-', 0},   {std::nanf(""), 'c', 0, 'L', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    bgrp(bg_plot_char) = c.value;
    for (auto [dev, mark, code] : {std::tuple{&real, c.real_mark, c.real_code},
                                   std::tuple{&byte, c.byte_mark, c.byte_code}}) {
      dev->steps.clear();
      mark_points(*dev, {x, y, 1});
      if (mark == '-') {
        EXPECT_TRUE(dev->steps.empty());
      } else {
        ASSERT_FALSE(dev->steps.empty());
        EXPECT_EQ(dev->steps.back().what, mark);
        EXPECT_EQ(dev->steps.back().code, code);
      }
    }
  }
}

TEST_F(Policy, PointCharactersFromThePointUprightAndClippedInReals) {
  bgrp(bg_plot_char) = 'o';
  bgrp(bg_char_angle) = 30.0f;
  bgrp(bg_char_ref_x) = 0.0f;
  const DevicePoint offset = cell_reference_offset();
  ASSERT_NE(offset.x, 0.0f);
  const Transform t = Transform::current();
  // One point on the surface, one a fraction beyond the right clip edge.
  const float beyond = (bgrp(bg_clip_xmax) + 0.3f - bgrp(bg_x_offset)) / bgrp(bg_x_scale);
  const std::vector<float> x{0.5f, beyond}, y{0.5f, 0.5f};
  ASSERT_GT(t.x(beyond), bgrp(bg_clip_xmax));

  PolicyDevice terminal(kQuiet);
  mark_points(terminal, {x, y, 2});
  DevicePolicy page = kQuiet;
  page.cell_offset = false;
  page.turned_marks = false;
  page.mark_clip = MarkClip::Exact;
  PolicyDevice printer(page);
  mark_points(printer, {x, y, 2});

  const Transform shifted = t.shifted(offset.x, offset.y);
  ASSERT_EQ(terminal.steps.size(), 4u);  // the rounded test keeps the far point
  EXPECT_EQ(terminal.steps[0], (Step{'m', shifted.x(0.5f), shifted.y(0.5f)}));
  EXPECT_EQ(terminal.steps[1], (Step{'c', shifted.x(0.5f), shifted.y(0.5f), 'o', 30.0f}));
  const std::vector<Step> upright{{'m', t.x(0.5f), t.y(0.5f)},
                                  {'c', t.x(0.5f), t.y(0.5f), 'o', 0.0f}};
  EXPECT_EQ(printer.steps, upright);
}

// A device that names its medium refuses brushing and spinning in words; one
// that names none refuses silently.
class MediumDevice final : public NullDevice {
 public:
  std::string_view medium() const override { return "on the test plotter"; }
};

TEST_F(Policy, BrushingAndSpinningAreRefusedByDefault) {
  BrushEntry brush;
  SpinEntry spin;
  NullDevice silent;
  silent.brush(brush, 2);
  silent.spin(spin, 2);
  EXPECT_EQ(messages(), "");
  ::testing::internal::CaptureStderr();
  capturing_ = true;
  MediumDevice named;
  named.brush(brush, 2);
  named.spin(spin, 2);
  EXPECT_EQ(messages(),
            "Cannot draw brushing display on the test plotter.\n"
            "cannot draw spinning display on the test plotter yet\n");
}

}  // namespace
}  // namespace vx
