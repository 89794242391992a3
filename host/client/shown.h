// Bytes from outside (a file's contents, a name) as a message line shows
// them: nothing in them can break the line or reach the user's terminal as
// a control sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vxhost {

// The bytes with the backslash, newline and tab written as \\, \n and \t,
// every other C0 control and DEL as a backslash and three octal digits
// (\033 for ESC), and likewise each byte of a C1 control (0x80 to 0x9f,
// alone or as a UTF-8 character) and each byte that is not part of valid
// UTF-8.  Every other byte, UTF-8 characters included, is kept.  When the
// bytes are longer than limit, only the first limit are shown, followed by
// "..." (a limit of 0 shows them all).
std::string shown_bytes(std::string_view bytes, std::size_t limit = 0);

}  // namespace vxhost
