// Replays the inputs the fuzzers found (tests/fuzz/regressions/<target>/) and
// their seed inputs (tests/fuzz/corpus/<target>/) through the fuzz targets'
// own entry points, without libFuzzer, so the ordinary test run catches a
// fault coming back; the request streams also with each of their allocations
// failing (tests/fuzz/replay_protocol.cpp).  Under the sanitizer build every
// memory or undefined-behaviour fault ends the replay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/driver_fixture.h"
#include "tests/fuzz/parser_targets.h"

namespace {

namespace fs = std::filesystem;

// The test data folder sits beside the fuzz folder.
const fs::path kFuzzDir = fs::path(VX_TEST_DATA).parent_path() / "fuzz";

struct Input {
  std::string name;
  fs::path path;
  std::vector<std::uint8_t> bytes;
};

// Every regression and seed input of a target, in name order.
std::vector<Input> inputs_of(const std::string& target) {
  std::vector<Input> inputs;
  for (const char* kind : {"regressions", "corpus"}) {
    const fs::path dir = kFuzzDir / kind / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      inputs.push_back({std::string(kind) + "/" + e.path().filename().string(), e.path(),
                        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
  }
  std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
  return inputs;
}

using Entry = void (*)(const std::uint8_t*, std::size_t);

struct ParserCase {
  const char* target;
  Entry entry;
};

class ParserRegressions : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ParserRegressions, EveryInputIsServed) {
  const auto inputs = inputs_of(GetParam().target);
  ASSERT_FALSE(inputs.empty()) << "no inputs for " << GetParam().target;
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    GetParam().entry(input.bytes.data(), input.bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ParserRegressions,
                         ::testing::Values(ParserCase{"pparms", vxfuzz::run_pparms},
                                           ParserCase{"decode", vxfuzz::run_decode},
                                           ParserCase{"preview_regis", vxfuzz::run_preview_regis},
                                           ParserCase{"preview_pcl", vxfuzz::run_preview_pcl},
                                           ParserCase{"deferred_reader", vxfuzz::run_deferred_reader},
                                           ParserCase{"deferred_check", vxfuzz::run_deferred_check}),
                         [](const auto& info) { return std::string(info.param.target); });

// The request streams are served by the replay program, which jails itself
// as the fuzz target does and serves every case in one process.  It notes
// each case before serving it and "done" at the end; its status tells whether
// all went well.
TEST(ProtocolRegressions, EveryInputIsServedInTheJailWhereverMemoryRunsOut) {
  const auto inputs = inputs_of("protocol");
  ASSERT_FALSE(inputs.empty());
  const std::string root = vxtest::scratch_dir();
  { std::ofstream(root + "/.vxfuzz-root"); }
  std::vector<std::string> args{REPLAY_PROTOCOL_PATH, root, "/served"};
  for (const Input& input : inputs) args.push_back(input.path.string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::ifstream served(root + "/served");
  std::string last, line;
  while (std::getline(served, line)) last = line;
  ASSERT_TRUE(WIFEXITED(status)) << "replay killed by signal " << WTERMSIG(status) << " serving " << last;
  // 2: the jail could not be built; 4: it leaves a way out; 5: an exception
  // escaped the case noted last; see replay_protocol.cpp for the others.
  EXPECT_EQ(WEXITSTATUS(status), 0) << (last.empty() ? "before any input" : "serving " + last);
  EXPECT_EQ(last, "done");
  fs::remove_all(root);
}

}  // namespace
