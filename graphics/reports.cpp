// The library's diagnostics: zerrpz (errors of a routine) and zobdsz (points
// outside the clip rectangle).  Both are silent while int(bgrp(96)) < 0.
#include <cstring>

#include "core/bgrp.h"
#include "graphics/graphics.h"
#include "graphics/reports.h"
#include "graphics/units.h"
#include "runtime/encode.h"

namespace vx {

bool messages_suppressed() { return trunc_to_int(bgrp(bg_message_control)) < 0; }

void append_text(const char* text) { encs00(text, static_cast<int>(std::strlen(text)), 0); }

void report_error(const char* name, std::string_view message) {
  if (messages_suppressed()) return;
  append_text("GR-Z Error from Routine ");
  encs00(name, static_cast<int>(strnlen(name, 6)), 0);
  prtfil(kReportUnit);
  encs00(message.data(), static_cast<int>(message.size()), 0);
  prtfil(kReportUnit);
}

void zerrpz(const char* name, const char* message) { report_error(name, message); }

void zobdsz(const char* what, float x, float y) {
  if (messages_suppressed()) return;
  encoder_reset();
  append_text(what);
  append_text(" out of bounds X=");
  enc_real(x);
  append_text(" Y=");
  enc_real(y);
  prtfil(kReportUnit);
}

}  // namespace vx
