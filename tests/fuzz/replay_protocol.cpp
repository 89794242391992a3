// Serves request-stream inputs as the fuzz target does, in a process of its
// own that fails allocations on demand (failing_alloc.cpp): each input as it
// is, then once for each allocation it makes with that allocation failing,
// and once more with it and every later one failing.  All cases run in one
// jailed process, so state left by one is also exercised by the next.  The
// test suite runs it over the seeds and regressions.
//
//   replay_protocol JAIL LOG INPUT...
//
// JAIL is the directory to jail in (it holds ".vxfuzz-root"); LOG, a path
// inside the jail, gets a line naming each case before it is served and
// "done" at the end.  Exit status: 0 all served; 1 bad arguments or an
// unreadable input; 2 the jail could not be built; 3 the log cannot be
// written; 4 the jail leaves a way out; 5 an exception escaped a case.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/protocol_target.h"

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// An input's environment and stream behind a header that fails allocation
// k (and with `sustained` every later one); a failure the input asked for
// itself is replaced.
std::vector<std::uint8_t> failing_at(const std::vector<std::uint8_t>& input, long k, bool sustained) {
  const std::uint8_t* data = input.data();
  std::size_t size = input.size();
  vxfuzz::FailurePlan ignored;
  const std::uint8_t env = vxfuzz::take_header(data, size, ignored) & 0x0f;
  const auto bits = static_cast<std::uint8_t>(env | vxfuzz::kFailAllocation | (sustained ? vxfuzz::kSustainedFailure : 0));
  std::vector<std::uint8_t> out{bits, static_cast<std::uint8_t>(k & 0xff), static_cast<std::uint8_t>(k >> 8)};
  out.insert(out.end(), data, data + size);
  return out;
}

int log_fd = -1;

void note(const std::string& text) {
  const std::string line = text + "\n";
  if (::write(log_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
}

void serve_all(const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    note(input.name);
    // The failure's number has two bytes.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  std::vector<Input> inputs;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) return 1;
    inputs.push_back({argv[i], {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  if (::chdir(argv[1]) != 0 || !vxfuzz::protocol_setup()) return 2;
  // Inside the jail: no shell, and no link out through /proc.
  if (::access("/bin/sh", F_OK) == 0 || !fs::is_empty("/proc/self/fd") || !fs::is_empty("/proc/self/map_files") ||
      fs::exists("/proc/1"))
    return 4;
  log_fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log_fd < 0) return 3;
  try {
    serve_all(inputs);
  } catch (...) {
    return 5;
  }
  note("done");
  return 0;
}
