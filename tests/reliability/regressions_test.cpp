// Replays the inputs the fuzzers found (tests/fuzz/regressions/<target>/) and
// their seed inputs (tests/fuzz/corpus/<target>/) through the fuzz targets'
// own entry points, without libFuzzer, so the ordinary test run catches a
// fault coming back.  Under the sanitizer build every memory or undefined-
// behaviour fault ends the replay.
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
#include "tests/fuzz/protocol_target.h"

namespace {

namespace fs = std::filesystem;

// The test data folder sits beside the fuzz folder.
const fs::path kFuzzDir = fs::path(VX_TEST_DATA).parent_path() / "fuzz";

struct Input {
  std::string name;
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
      inputs.push_back({std::string(kind) + "/" + e.path().filename().string(),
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
                                           ParserCase{"deferred_reader", vxfuzz::run_deferred_reader}),
                         [](const auto& info) { return std::string(info.param.target); });

// An input's environment and stream behind a header that fails allocation
// k (and with `sustained` every later one); a failure the input asked for
// itself is replaced.
std::vector<std::uint8_t> failing_at(const std::vector<std::uint8_t>& input, long k, bool sustained) {
  const std::uint8_t* data = input.data();
  std::size_t size = input.size();
  vxfuzz::FailurePlan ignored;
  const std::uint8_t env = vxfuzz::take_header(data, size, ignored) & 0x0f;
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(env | vxfuzz::kFailAllocation |
                                                          (sustained ? vxfuzz::kSustainedFailure : 0)),
                                static_cast<std::uint8_t>(k & 0xff), static_cast<std::uint8_t>(k >> 8)};
  out.insert(out.end(), data, data + size);
  return out;
}

// Serves each input as it is, then once for each allocation it makes with
// that allocation failing, and once more with every allocation from there on
// failing; notes each case before serving it.
template <class Note>
void serve_all(const std::vector<Input>& inputs, const Note& note) {
  for (const Input& input : inputs) {
    note(input.name);
    // The number is two bytes of the header.
    const long allocations = std::min(vxfuzz::protocol_run(input.bytes.data(), input.bytes.size()), 0x10000L);
    for (long k = 0; k < allocations; ++k) {
      for (const bool sustained : {false, true}) {
        note(input.name + " with allocation " + std::to_string(k) + (sustained ? " and all later ones" : "") +
             " failing");
        const auto bytes = failing_at(input.bytes, k, sustained);
        vxfuzz::protocol_run(bytes.data(), bytes.size());
      }
    }
  }
}

// The request streams run in a child that jails itself as the fuzz target
// does; it serves every input in one process, so state left by one input is
// also exercised by the next.  No allocation failure may escape a request.
// The child notes "done" at the end; its status tells whether all went well.
TEST(ProtocolRegressions, EveryInputIsServedInTheJailWhereverMemoryRunsOut) {
  const auto inputs = inputs_of("protocol");
  ASSERT_FALSE(inputs.empty());
  const std::string root = vxtest::scratch_dir();
  { std::ofstream(root + "/.vxfuzz-root"); }
  const std::string log = root + "/served";

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(root.c_str()) != 0 || !vxfuzz::protocol_setup()) ::_exit(2);
    // Inside the jail: no shell, and no link out through /proc.
    if (::access("/bin/sh", F_OK) == 0 || !fs::is_empty("/proc/self/fd") ||
        !fs::is_empty("/proc/self/map_files") || fs::exists("/proc/1"))
      ::_exit(4);
    const int out = ::open("/served", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto note = [out](const std::string& text) {
      const std::string line = text + "\n";
      if (::write(out, line.data(), line.size()) < 0) ::_exit(3);
    };
    try {
      serve_all(inputs, note);
    } catch (...) {
      ::_exit(5);
    }
    note("done");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::ifstream served(log);
  std::string last, line;
  while (std::getline(served, line)) last = line;
  ASSERT_TRUE(WIFEXITED(status)) << "child killed by signal " << WTERMSIG(status) << " serving " << last;
  // 2: the jail could not be built; 4: it leaks a way out; 5: an exception
  // escaped the case noted last; other: a fault in that case.
  EXPECT_EQ(WEXITSTATUS(status), 0) << (last.empty() ? "before any input" : "serving " + last);
  EXPECT_EQ(last, "done");
  fs::remove_all(root);
}

}  // namespace
