/*
 * Checks how amdiff stores index and value pairs in the parameter block, which each test zeroes
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/bgrp.h"

namespace vx {
namespace {

TEST(Amdiff, TruncatesIndicesAndLaterPairsWin) {
  g_bgrp.fill(0.0f);
  // Index 8.9 is cut to 8.
  const std::vector<float> pairs{8.9f, 2.0f, 15.0f, 1.0f, 15.0f, 2.0f};
  amdiff(pairs, 6);
  EXPECT_EQ(bgrp(8), 2.0f);
  EXPECT_EQ(bgrp(15), 2.0f);
}

TEST(Amdiff, SkipsIndicesOutsideTheBlockAndAnOddLastIndex) {
  g_bgrp.fill(0.0f);
  // The ninth number is an index with no value, so parameter 1 stays 0.
  const std::vector<float> pairs{0.0f, 5.0f, 201.0f, 5.0f, -3.0f, 5.0f, 200.0f, 7.0f, 1.0f};
  amdiff(pairs, 9);
  EXPECT_EQ(bgrp(200), 7.0f);
  EXPECT_EQ(bgrp(1), 0.0f);
  for (int i = 1; i < 200; ++i) EXPECT_EQ(bgrp(i), 0.0f) << i;
}

}  // namespace
}  // namespace vx
