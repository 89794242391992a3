// Descriptor wrappers, line input and field decoding.  Descriptors are plain
// integers ("units"); positions count from 1.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "runtime/state.h"

namespace vx {

// ---- descriptors ----

// Opens name with access mode 0 (read), 1 (write) or 2 (read and write);
// the descriptor, or a negative value.
int copen(const char* name, int mode);
// Creates or truncates name, write-only, permissions 0775 (less the process's
// file-creation mask).  An empty name creates a new file "VXtemp.XXXXXX" in
// the current directory, exclusively, through mkstemp (read and write, for
// the owner only).
int ccreat(const char* name);
// Creates name only when no file of that name exists (never truncating
// one), write-only, permissions as ccreat, close-on-exec; an empty name as
// ccreat.  made receives the name of the file.
int ccreat_new(const char* name, std::string& made);
// Mode 1: ccreat; otherwise copen.  The descriptor is marked close-on-exec.
int sopen(const char* name, int mode);
// Sets the close-on-exec flag of unit to flag (0 or not 0).
void aclose(int unit, int flag);
// Moves the position (whence 0 start, 1 current, 2 end); the new offset.
int cseek(int unit, int offset, int whence);
// Writes all of bytes, repeating for the part a call did not take; done
// counts the bytes written.  0 when all were written, else the reason.
int write_whole(int unit, std::string_view bytes, std::size_t& done);
void cclose(int unit);

// ---- line input and decoding ----

// Longest string a quoted field yields.
inline constexpr int kDecodedStringMax = 256;

// When unit is 0 and standard error is a terminal, writes the prompt there.
void setprm(int unit, const char* prompt);
// Reads one line, a byte at a time, into buffer from position 1 (gtline) or
// from the given position (gtlin2), replacing the newline by a zero byte.
// status: the characters stored, or -1 at end of input with nothing read.
// A read error is reported in one line and ends the line like end of input.
void gtline(int unit, std::span<char> buffer, int& status);
void gtlin2(int unit, std::span<char> buffer, int position, int& status);
// Next line of the decoding unit into decbfc, position 1.
void gtinbf();
// Decodes the next field as a string into variable (n characters): flag 0
// copies the first n characters and pads with blanks, flag not 0 copies the
// string and its zero byte.
void decs00(int flag, char* variable, int n);

// Reports a decoding error: in strict mode on standard error with the input
// line and a marker under the field, then the request is aborted; in lenient
// mode only the error-pending flag is set.
void decoding_error(const char* message);

// ---- the string store ----

// A new block of count items of the given type (1 to 5; 5 is characters);
// its index.  Blocks are kept for the life of the process.
int jstkgt(int count, int type);
// The bytes of block index.
std::span<char> jstkblk(int index);
// Releases every block; the next block gets index 1 again.
void release_string_store();

}  // namespace vx
