// The deferred graphics writer: copies drawing requests into a text file.
#pragma once

#include <span>

#include "defer/output.h"

namespace vx {

struct DeferState {
  int dfunit = 0;
  int dfmode = 0;
  int dfmark = 0;
  int dfflag[131] = {};
};

// Everything the deferred writer keeps between requests: its frame state
// and the buffered output to the file.
struct DeferredFile {
  DeferState cdefer;
  deferred::RecordOutput output;
};
extern DeferredFile deferred_file;
inline constexpr DeferState& cdefer = deferred_file.cdefer;

void winitz();
void wcopyz(int mode, const char* name, int n);
void wlinsz(std::span<const float> x, std::span<const float> y, int n);
void wpolyz(std::span<const float> x, std::span<const float> y, int n);
void wpntsz(std::span<const float> x, std::span<const float> y, int n);
void wsegsz(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
            std::span<const float> y2, int n);
void wtextz(float x, float y, const char* text, int n, float adj);
void wdiffz(std::span<const float> changes, int n);
void wejecz();
void wwrapz();
void wclosz();
int wupdtz();
void amset();

}  // namespace vx
