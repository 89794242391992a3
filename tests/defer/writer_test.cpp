// The writer's parameter block record, in-process with a block filled here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/bgrp.h"
#include "defer/defer.h"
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

}  // namespace
}  // namespace vx
