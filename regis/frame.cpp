// New frame, wrap-up and the text/graphics mode switch.
#include "core/bgrp.h"
#include "regis/regis.h"
#include "regis/sequences.h"
#include "regis/terminal.h"

namespace vx {

namespace {

constexpr float kVt125Code = -125.0f;
constexpr std::size_t kPauseRead = 20;

}  // namespace

void zejecz() {
  // The device code is read from the block here: the host may have changed it.
  TermText t;
  t.put(bgrp(bg_device_code) == kVt125Code ? seq::kInitVt125 : seq::kInitVt240);
  t.put("\033[1;6f\033[").num(vt125com.first_line).put(';').num(vt125com.last_line).put('r');
  t.put(seq::kPrompt);
  if (vt125com.pause != 0) {
    t.put(seq::kPrompt);
    t.send();
    // The user answers with Return; what was typed is not looked at.
    char answer[kPauseRead];
    term_read(kTerminalIn, answer, sizeof answer);
  }
  t.put(seq::kErase);
  t.send();
}

void zwrapz() {
  TermText t;
  t.put(seq::kErase).put(seq::kWholeScreen);
  t.send();
}

void zsmodz(char mode) {
  if (mode == 'g') {
    zejecz();
  } else {
    zwrapz();
  }
}

}  // namespace vx
