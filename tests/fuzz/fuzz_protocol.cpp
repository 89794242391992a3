// libFuzzer target: arbitrary bytes as the host's request stream.  Run it from
// a directory made for it (see protocol_target.h), with relative paths for the
// corpus and the artifacts, since the process chroots there.
#include <cstdlib>

#include "tests/fuzz/protocol_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!vxfuzz::protocol_setup()) std::exit(2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vxfuzz::protocol_run(data, size);
  return 0;
}
