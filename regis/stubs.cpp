// Placeholders until the terminal device is written.
#include "dpylist/entries.h"
#include "regis/image.h"
#include "regis/input.h"
#include "regis/regis.h"

namespace vx {

Vt125Common vt125com;

void zparmz(std::span<const float>, int) {}
void ivt125() {}
void ivt240() {}
void zseekz(int, int) {}
void zlinez(int, int) {}
void zptchz(char, float) {}
void zflshz() {}
void zpolyz(std::span<const float>, std::span<const float>, int) {}
void zejecz() {}
void zwrapz() {}
void zsmodz(char) {}
// The output is still set, since callers read it after the call; 1 means unscaled text.
void qrycex(float& cex) { cex = 1.0f; }
void qrylty(int& lty) { lty = 1; }
int newly_exposed() { return 0; }
void dim_display() {}
void undim_display() {}

// A negative key reports that no position was read; the coordinates are zeroed so the caller's
// variables are never left unset.
int zquxyz(int& ix, int& iy, int& key) { ix = iy = 0; key = -1; return 0; }
int zquxyznw(int& ix, int& iy, int& key) { return zquxyz(ix, iy, key); }
void zrdpnz(std::span<float>, std::span<float>, int& count, int) { count = 0; }
// 0 means leaving without a choice; real choices start at 1 because items[0] is the title.
int zmenuz(std::span<const char* const>, int) { return 0; }
void zhookz(int, std::span<int>, int&, std::span<int>, int&) {}

void zimagz(std::span<const float>, std::span<const float>, std::span<const float>, int, int, int,
            float, float, float) {}
void setncl(int) {}
void fillrect(int, int, int, int) {}
void zscolz(int, std::span<const int>, std::span<const int>, std::span<const int>,
            std::span<const int>) {}
// The record's sel_count cell must already be allocated, because it is dereferenced without a
// test.
void zbrshz(BrushEntry& entry, const int&) { *entry.sel_count = 0; }
void zspinz(SpinEntry&, const int&) {}

}  // namespace vx
