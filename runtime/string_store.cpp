// The string store: each decoded string gets a block of its own.
#include <new>
#include <vector>

#include "core/diag.h"
#include "runtime/fileio.h"

namespace vx {

namespace {

// Characters are single bytes; the other item types get room for any
// numeric value.
constexpr int kCharacterType = 5;
constexpr std::size_t kNumericItemBytes = 8;

[[noreturn]] void refuse(const char* message) {
  dmerro(message);
  zzabt();
}

}  // namespace

int jstkgt(int count, int type) {
  if (count < 1) refuse("Error: jstkgt: must allocate >0 items");
  if (type < 1 || type > kCharacterType) refuse("Error: jstkgt: bad mode");
  const std::size_t item = type == kCharacterType ? 1 : kNumericItemBytes;
  try {
    runtime_state.store.blocks.emplace_back(static_cast<std::size_t>(count) * item, '\0');
  } catch (const std::bad_alloc&) {
    write_stderr(dmfmt("Error:  Request for memory (%ld items) denied\n", static_cast<long>(count)));
    zzabt();
  }
  return static_cast<int>(runtime_state.store.blocks.size());
}

std::span<char> jstkblk(int index) {
  return runtime_state.store.blocks[static_cast<std::size_t>(index - 1)];
}

void release_string_store() { runtime_state.store.blocks = {}; }

}  // namespace vx
