// Column-level access to the shared line buffer, used by the encoders.
//
// Every character of an item goes through these helpers, so nothing is ever
// written outside the 256 columns.  An item that would run past the last
// column is cut there: its characters beyond column 256 are dropped, the last
// used column stays at 256, and the line is written as it stands.  Column
// arithmetic is done in 64 bits and saturates at the line's ends, so widths
// and decimal counts of any size are safe.
//
// The columns after the last used one are always blank; skipping columns
// therefore leaves blanks, and moving the end of the line back blanks what was
// behind it.
#pragma once

#include <string_view>

#include "runtime/encode.h"

namespace vx::linecol {

// Column where the next item starts.
inline long long next_column() { return static_cast<long long>(encbfl) + 1; }

// Append one character (dropped when the line is full).
void put(char c);
void put_text(std::string_view text);

// Append n characters at once (those past the last column dropped).
void put_block(const char* text, int n);

// Leave k columns blank (nothing for k <= 0).
void skip(long long k);

// Make col the last used column, clamped to 0..256.  Columns behind a new,
// smaller end are blanked.
void end_at(long long col);

// The text right-justified in a field of width columns; a longer text is
// written whole, without leading blanks.
void put_right(std::string_view text, long long width);

// Decimal text of v with "-" when negative, into buf (at least 24 chars).
std::string_view int_text(long long v, char* buf);

}  // namespace vx::linecol
