// Everything the runtime keeps between calls: the encoder's output line, the
// current input line with its decoding state, and the string store.
#pragma once

#include <vector>

namespace vx {

inline constexpr int kLineColumns = 256;
inline constexpr int kDecodeColumns = 512;

// The decoding state, six ints in this order.
struct DecodeState {
  int pos = 1;            // current position in decbfc
  int unit = 0;           // input unit; negative: no further line is read
  int field_start = 1;    // where the current field starts
  int error_pending = 0;  // a lenient decoding error not yet cleared
  int status = 0;         // characters in the line, -1 at end of input
  int strict = 1;         // 1: errors and end of input are reported and abort
};

// Each decoded string gets a block of its own.
struct StringStore {
  std::vector<std::vector<char>> blocks;
};

struct RuntimeState {
  char encbfc[kLineColumns] = {};  // the output line, blank-filled
  int encbfl = 0;                  // last column used, 0 for an empty line
  // The current input line; a zero byte stands where its newline was.
  char decbfc[kDecodeColumns] = {};
  DecodeState decbfl;
  StringStore store;
};
extern RuntimeState runtime_state;

inline constexpr auto& encbfc = runtime_state.encbfc;
inline constexpr int& encbfl = runtime_state.encbfl;
inline constexpr auto& decbfc = runtime_state.decbfc;
inline constexpr DecodeState& decbfl = runtime_state.decbfl;

}  // namespace vx
