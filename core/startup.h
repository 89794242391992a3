// What the driver does with its descriptors before it serves any request.
#pragma once

#include <csignal>

namespace vx {

// Standard input, output and error that are closed are opened on /dev/null,
// so that no file the driver opens later lands on them; every other
// descriptor it was started with (the host's pipes on 15 and 16 among them)
// is marked close-on-exec, so that a print command holds none of them.
// Nothing is opened or closed for the driver itself.
void settle_descriptors();

// A file-size limit (RLIMIT_FSIZE) makes a write fail with EFBIG, reported
// as every failed write is, instead of ending the driver: SIGXFSZ is
// ignored for the driver's whole life.
void ignore_file_size_signal();

// A program the driver starts begins with the default action for SIGXFSZ,
// as it would without the driver (an ignored signal stays ignored across
// exec): while an object of this class lives, SIGXFSZ has its default
// action (and the one it had before afterwards); the driver itself writes
// no file meanwhile.
class DefaultSignalsForChild {
 public:
  DefaultSignalsForChild();
  ~DefaultSignalsForChild();
  DefaultSignalsForChild(const DefaultSignalsForChild&) = delete;
  DefaultSignalsForChild& operator=(const DefaultSignalsForChild&) = delete;

 private:
  struct sigaction saved_ {};
};

}  // namespace vx
