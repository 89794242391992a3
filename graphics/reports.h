// Helpers shared by the library's report writers.
#pragma once

#include <string_view>

namespace vx {

// True while int(bgrp(96)) < 0: the library writes no diagnostics.
bool messages_suppressed();

// zerrpz for a message of the given length (it may hold any byte).
void report_error(const char* name, std::string_view message);

// Append a NUL-terminated text to the message line, unquoted.
void append_text(const char* text);

// The descriptor the reports go to (the user's terminal).
inline constexpr int kReportUnit = 2;

}  // namespace vx
