/*
 * Records drawing requests into the current display list and checks what each entry holds.
 * Recorders such as dlinsz append to the list that get_displaylist returns, and start one when
 * there is none; dejecz then replaces the finished page by a single snapshot of the parameters the
 * next page starts from. The list and the block g_bgrp are global, so the fixture clears the one
 * and refills the other before each test. Later tests cover what a record owns and how lists and
 * entries are released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/bgrp.h"
#include "dpylist/list.h"
#include "dpylist/recorders.h"

namespace vx {
namespace {

// Each test starts with no current list and a recognisable live block.
class DisplayListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // set_displaylist hands back the list it replaces, so the old list is detached before it is
    // deleted.
    delete_displaylist(set_displaylist(nullptr));
    // Element 131 holds 131.5, for example: no two elements agree, so a value copied from the
    // wrong place shows.
    for (int i = 1; i <= kBgrpSize; ++i) bgrp(i) = 0.5f + static_cast<float>(i);
    live_ = g_bgrp;
  }
  void TearDown() override { delete_displaylist(set_displaylist(nullptr)); }

  static std::vector<int> types() {
    std::vector<int> out;
    if (get_displaylist() != nullptr)
      for (const auto& e : get_displaylist()->entries) out.push_back(e.type());
    return out;
  }
  template <class T>
  static T& only_entry() {
    // EXPECT rather than ASSERT, because a fatal assertion returns void and this function returns
    // a reference. The reference lasts only as long as its entry, and std::get throws if the entry
    // is of another kind.
    EXPECT_EQ(get_displaylist()->entries.size(), 1u);
    return std::get<T>(get_displaylist()->entries.front().payload);
  }

  std::array<float, kBgrpSize> live_{};
};

TEST_F(DisplayListTest, NewPageSnapshotReplaysTheFinishedPage) {
  std::vector<float> initial(130);
  std::iota(initial.begin(), initial.end(), 1000.0f);
  dinitz(initial, 130);
  const std::vector<float> x{1, 2}, y{3, 4};
  dlinsz(x, y, 2);
  const std::vector<float> change{8.0f, 2.0f};
  ddiffz(change, 2);

  dejecz();

  const auto& snap = only_entry<ParSetEntry>();
  ASSERT_EQ(snap.n, 200);
  ASSERT_EQ(snap.values.size(), 200u);
  for (int i = 1; i <= 130; ++i) {
    // Recorded element i is 999 + i. The page's one change, the pair 8 and 2, turns element 8 from
    // 1007 into 2, and element 96 comes out as -1 instead of 1095 because working out the snapshot
    // also silences messages.
    const float want = i == 8 ? 2.0f : i == 96 ? -1.0f : initial[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(snap.values[static_cast<std::size_t>(i - 1)], want) << i;
  }
  // The recorded block ended at 130, so the rest of the 200 values come from the live block.
  for (int i = 131; i <= 200; ++i)
    EXPECT_EQ(snap.values[static_cast<std::size_t>(i - 1)], live_[static_cast<std::size_t>(i - 1)])
        << i;
  EXPECT_EQ(g_bgrp, live_);  // the live block, element 96 included, is untouched
}

TEST_F(DisplayListTest, PageStartedByDrawingSnapshotsLiveBlockThenSecondEjectSilences) {
  const std::vector<float> x{1}, y{2};
  dpntsz(x, y, 1);
  dejecz();
  // With no parameter record on the page, the snapshot is the live block as it stands, message
  // element included. The values are copied because the next eject leaves another snapshot in the
  // list.
  const std::vector<float> first = only_entry<ParSetEntry>().values;
  EXPECT_TRUE(std::equal(first.begin(), first.end(), live_.begin()));

  dejecz();
  const auto& second = only_entry<ParSetEntry>();
  for (int i = 1; i <= 200; ++i) {
    // This page began with a snapshot, so its message element becomes -1 even though nothing was
    // drawn on it.
    const float want = i == bg_message_control ? -1.0f : first[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(second.values[static_cast<std::size_t>(i - 1)], want) << i;
  }
  EXPECT_EQ(g_bgrp, live_);
}

TEST_F(DisplayListTest, EjectWithoutListCreatesOneSnapshot) {
  dejecz();
  ASSERT_NE(get_displaylist(), nullptr);
  EXPECT_EQ(only_entry<ParSetEntry>().n, 200);
}

TEST_F(DisplayListTest, RecordersCopyArgumentsExactly) {
  std::vector<float> x{1, 2, 3}, y{4, 5, 6};
  dlinsz(x, y, 3);
  x[0] = 99;  // the entry holds its own copy
  dlinsz({}, {}, 0);
  dtextz(0.25f, 0.75f, "abc", 3, 0.5f);
  const std::vector<float> z{7, 8};
  dimagz({.x = x, .y = y, .z = z, .nx = 3, .ny = 2, .nz = 2, .zlow = 0.0f, .zhigh = 1.0f,
          .missing = -9.0f});

  EXPECT_EQ(types(), (std::vector<int>{DL_LINES, DL_LINES, DL_TEXT, DL_IMAGE}));
  auto it = get_displaylist()->entries.begin();
  const auto& lines = std::get<LinesEntry>(it->payload);
  EXPECT_EQ(lines.x, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(lines.y, (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(lines.n, 3);
  // 8 bytes a point: the arrays are sized by the count, not grown.
  EXPECT_EQ(lines.x.capacity(), 3u);
  EXPECT_EQ(lines.y.capacity(), 3u);

  const auto& empty = std::get<LinesEntry>((++it)->payload);
  EXPECT_TRUE(empty.x.empty() && empty.y.empty());
  EXPECT_EQ(empty.n, 0);

  const auto& text = std::get<TextEntry>((++it)->payload);
  // The record adds a terminating null that n does not count: 4 bytes for a length of 3. The
  // expected string needs its explicit length, or it would stop at the null.
  EXPECT_EQ(std::string(text.text.begin(), text.text.end()), std::string("abc\0", 4));
  EXPECT_EQ(text.n, 3);
  EXPECT_EQ(text.x, 0.25f);
  EXPECT_EQ(text.y, 0.75f);
  EXPECT_EQ(text.adj, 0.5f);

  const auto& image = std::get<ImageEntry>((++it)->payload);
  // x was changed after the lines were recorded, so 99 is right here and 1 above. Each array is
  // cut to its own count: y has 3 values but ny is 2, so the 6 is dropped.
  EXPECT_EQ(image.x, (std::vector<float>{99, 2, 3}));
  EXPECT_EQ(image.y, (std::vector<float>{4, 5}));
  EXPECT_EQ(image.z, (std::vector<float>{7, 8}));
  EXPECT_EQ(image.missing, -9.0f);
}

TEST_F(DisplayListTest, ShortSourceArraysAreNotReadPastTheirEnd) {
  const std::vector<float> x{1}, y{2};
  // Three segments are asked for from arrays of one element: the entry keeps the count of 3 and
  // fills the places without a source with zeros.
  dsegsz(x, y, x, y, 3);
  const auto& seg = only_entry<SegmentsEntry>();
  EXPECT_EQ(seg.n, 3);
  EXPECT_EQ(seg.x1, (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(seg.y2, (std::vector<float>{2, 0, 0}));
}

struct SpinFixture {
  std::vector<float> data{1, 2, 3, 4, 5, 6};  // 2 rows by 3 columns
  std::vector<int> col_offsets{0, 1, 3};
  std::vector<char> col_text{'a', 'b', 'c', 'd', 'e', 'f'};
  std::vector<int> row_offsets{0, 2};
  std::vector<char> row_text{'r', '1', 'r', '2'};
  std::vector<int> work{0, 0};
  std::vector<int> sel{1, 0};
};

TEST_F(DisplayListTest, SpinRecordSignExtendsAxisAndOwnsZeroPlot) {
  SpinFixture f;
  SpinEntry& spin = dspinz({.data = f.data, .nr = 2, .nc = 3, .clen = 6, .col_offsets = f.col_offsets,
                            .col_text = f.col_text, .axis = '\xff', .sel = f.sel, .flag = 1});
  ASSERT_EQ(types(), std::vector<int>{DL_SPIN});
  EXPECT_EQ(&spin, std::get<std::unique_ptr<SpinEntry>>(get_displaylist()->entries.back().payload).get());
  // The axis byte 0xff is widened as a signed value, giving -1 and not 255.
  EXPECT_EQ(*spin.axis, -1);
  EXPECT_EQ(*spin.flag, 1);
  EXPECT_EQ(*spin.nr, 2);
  EXPECT_EQ(*spin.nc, 3);
  EXPECT_EQ(*spin.clen, 6);
  EXPECT_EQ(spin.data, f.data);
  EXPECT_EQ(spin.col_offsets, f.col_offsets);
  EXPECT_EQ(spin.col_text, f.col_text);
  EXPECT_EQ(spin.sel, f.sel);
  // The plot points at the record's own counts instead of copying them, so a change to nr is seen
  // through both.
  EXPECT_EQ(spin.plot.nr, spin.nr.get());
  EXPECT_EQ(spin.plot.nc, spin.nc.get());
  EXPECT_EQ(spin.plot.values, std::vector<int>(6, 0));
  for (const auto& row : spin.plot.matrix) EXPECT_EQ(*row, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(*spin.plot.c3 + *spin.plot.c4 + *spin.plot.c5 + *spin.plot.c8, 0);

  // Later entries leave the record (and the references into it) in place.
  for (int i = 0; i < 100; ++i) dlinsz({}, {}, 0);
  *spin.nr = 5;
  EXPECT_EQ(*std::get<std::unique_ptr<SpinEntry>>(get_displaylist()->entries.front().payload)->plot.nr, 5);
}

TEST_F(DisplayListTest, BrushRecordCopiesEveryField) {
  SpinFixture f;
  // Nonzero values, so the copied work can be told from work2, which starts as zeros.
  f.work = {3, 4};
  BrushEntry& b = dbrshz({.data = f.data, .nr = 2, .nc = 3, .bp1 = 11, .bp2 = 12, .clen = 6,
                          .rlen = 4, .col_offsets = f.col_offsets, .col_text = f.col_text,
                          .row_offsets = f.row_offsets, .row_text = f.row_text, .work = f.work,
                          .sel = f.sel, .sel_count = 0, .flag = 1});
  EXPECT_EQ(b.data, f.data);
  EXPECT_EQ(std::vector<int>({*b.nr, *b.nc, *b.bp1, *b.bp2, *b.clen, *b.rlen, *b.sel_count, *b.flag}),
            (std::vector<int>{2, 3, 11, 12, 6, 4, 0, 1}));
  EXPECT_EQ(b.row_offsets, f.row_offsets);
  EXPECT_EQ(b.row_text, f.row_text);
  EXPECT_EQ(b.work, f.work);
  EXPECT_EQ(b.work2, std::vector<int>(2, 0));
  EXPECT_EQ(b.sel, f.sel);
  EXPECT_EQ(b.plot.nr, b.nr.get());
  EXPECT_EQ(b.plot.values.size(), 6u);
}

TEST_F(DisplayListTest, SettingNoListSetsAsideAndNextRecordingStartsAnew) {
  dlinsz({}, {}, 0);
  dpolyz({}, {}, 0);
  DisplayList* before = get_displaylist();
  // Ownership passes to previous: the list is detached, not freed, and its entries stay readable.
  auto previous = set_displaylist(nullptr);
  EXPECT_EQ(previous.get(), before);
  EXPECT_EQ(get_displaylist(), nullptr);
  // With no current list the recorder starts a new one holding this entry alone; no parameter
  // snapshot is put in front.
  ddiffz({}, 0);
  EXPECT_EQ(types(), std::vector<int>{DL_PARDIFF});
  EXPECT_EQ(previous->entries.size(), 2u);

  // Deleting a list that is not current leaves the current one alone.
  EXPECT_EQ(delete_displaylist(std::move(previous)), 0);
  EXPECT_EQ(types(), std::vector<int>{DL_PARDIFF});
}

TEST_F(DisplayListTest, FreeentryReturnsTheFollowingEntry) {
  dlinsz({}, {}, 0);
  dpolyz({}, {}, 0);
  dpntsz({}, {}, 0);
  DisplayList& list = *get_displaylist();
  auto next = freeentry(list, std::next(list.entries.begin()));
  EXPECT_EQ(next->type(), DL_POINTS);
  EXPECT_EQ(types(), (std::vector<int>{DL_LINES, DL_POINTS}));
  EXPECT_EQ(freeentry(list, next), list.entries.end());
}

// Every recorded kind, 1 to 10, is released quietly; a code outside that
// range is reported as it is released.
TEST_F(DisplayListTest, FreeentryReportsOnlyCodesOutsideTheKnownTypes) {
  dlinsz({}, {}, 0);
  dpolyz({}, {}, 0);
  dpntsz({}, {}, 0);
  dsegsz({}, {}, {}, {}, 0);
  dtextz(0, 0, "a", 1, 0);
  ddiffz({}, 0);
  dinitz({}, 0);
  dimagz({});
  const std::vector<float> one{1};
  const std::vector<int> ione{0};
  dbrshz({.data = one, .nr = 1, .nc = 1, .col_offsets = ione, .row_offsets = ione, .work = ione,
          .sel = ione, .flag = 1});
  dspinz({.data = one, .nr = 1, .nc = 1, .col_offsets = ione, .axis = 'x', .sel = ione, .flag = 1});
  std::vector<int> kinds = types();
  // The recording order need not follow the codes, so they are sorted before the comparison.
  std::sort(kinds.begin(), kinds.end());
  std::vector<int> all(10);
  std::iota(all.begin(), all.end(), DL_LINES);
  ASSERT_EQ(kinds, all);
  // These entries are put in by hand: 0 and -3 lie below the known range, 11 just above it and 77
  // far beyond.
  for (const int code : {0, -3, 11, 77}) get_displaylist()->entries.push_back(DisplayEntry{ForeignEntry{code}});
  DisplayList& list = *get_displaylist();
  ::testing::internal::CaptureStderr();
  // freeentry erases the entry, so the loop goes on from the iterator it returns; the old one is
  // no longer valid.
  for (auto it = list.entries.begin(); it != list.entries.end();) it = freeentry(list, it);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Unkown type in freeentry (0).\n"
            "Unkown type in freeentry (-3).\n"
            "Unkown type in freeentry (11).\n"
            "Unkown type in freeentry (77).\n");
  EXPECT_TRUE(list.entries.empty());
}

}  // namespace
}  // namespace vx
