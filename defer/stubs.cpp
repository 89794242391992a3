// Placeholders until the deferred graphics writer is written.
#include "defer/defer.h"

namespace vx {

// Defines the deferred writer's state and gives its entry points empty bodies, so a call records
// nothing and leaves cdefer unchanged.
DeferState cdefer;

void winitz() {}
void wcopyz(int, const char*, int) {}
void wlinsz(std::span<const float>, std::span<const float>, int) {}
void wpolyz(std::span<const float>, std::span<const float>, int) {}
void wpntsz(std::span<const float>, std::span<const float>, int) {}
void wsegsz(std::span<const float>, std::span<const float>, std::span<const float>,
            std::span<const float>, int) {}
void wtextz(float, float, const char*, int, float) {}
void wdiffz(std::span<const float>, int) {}
void wejecz() {}
void wwrapz() {}
void wclosz() {}
// 1 is the answer wejecz in defer/writer.cpp takes for an empty or dropped frame.
int wupdtz() { return 1; }
void amset() {}

}  // namespace vx
