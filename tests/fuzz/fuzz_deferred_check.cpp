// libFuzzer target: arbitrary bytes to run_deferred_check (parser_targets.h).
#include "tests/fuzz/parser_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vxfuzz::run_deferred_check(data, size);
  return 0;
}
