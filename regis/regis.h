// The ReGIS terminal: device primitives written to standard error.
#pragma once

#include <span>

namespace vx {

// The terminal's integer parameters.
struct Vt125Common {
  int pause = 0;
  int first_line = 0;
  int last_line = 0;
  int device_code = 0;
};

// What the terminal has been told: the writing pattern last sent, -1 before
// the first one.  Nothing resets it, not even a new frame.
struct RegisPen {
  int last_line_type = -1;
};

// The no-wait locator warns once per run.
struct InputState {
  bool nowait_warning = true;
};

// Everything the terminal back-end remembers between requests.  The terminal
// device owns it (regis/device.h); the names below are the device's members.
struct TerminalState {
  Vt125Common vt125com;
  RegisPen pen;
  InputState input;
};
extern TerminalState& terminal_state;
extern Vt125Common& vt125com;

void zparmz(std::span<const float> p, int n);
// Device initialisation: the terminal's set-up, then the library defaults.
void pbegnz(std::span<const float> list, int n);
void ivt125();
void ivt240();
void zseekz(int ix, int iy);
void zlinez(int ix, int iy);
void zptchz(char ch, float angle);
void zflshz();
void zpolyz(std::span<const float> x, std::span<const float> y, int n);
// The library's drawing requests on the terminal (regis/device.cpp).
void zlinsz(std::span<const float> x, std::span<const float> y, int n);
void zsegsz(std::span<const float> x0, std::span<const float> y0, std::span<const float> x1,
            std::span<const float> y1, int n);
void zpntsz(std::span<const float> x, std::span<const float> y, int n);
void ztextz(float x, float y, const char* text, int n, float adj);
void dmarkz(std::span<const float> x, std::span<const float> y, int n, int s);
void zejecz();
void zwrapz();
void zsmodz(char mode);
void qrycex(float& cex);
void qrylty(int& lty);
int newly_exposed();
void dim_display();
void undim_display();

}  // namespace vx
