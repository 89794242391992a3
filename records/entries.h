// Recorded brush and spin requests.  Their scalars live in heap cells so that
// device operations (and the plot state) can hold references to them that
// stay valid however the list around the record moves.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace vx {

using Cell = std::unique_ptr<int>;
inline Cell make_cell(int v = 0) { return std::make_unique<int>(v); }

// Drawing state of a brush or spin display; all zero when created.
struct SpinPlot {
  int* nr = nullptr;  // the owning record's nr cell (not owned)
  int* nc = nullptr;  // the owning record's nc cell (not owned)
  Cell c3, c4, c5;
  std::vector<int> values;  // nr * nc
  std::array<std::unique_ptr<std::array<int, 3>>, 3> matrix;
  Cell c8;
};

// The arguments of a brush request as the recorder copies them.
struct BrushRequest {
  std::span<const float> data{};  // nr * nc
  int nr = 0, nc = 0, bp1 = 0, bp2 = 0, clen = 0, rlen = 0;
  std::span<const int> col_offsets{};
  std::span<const char> col_text{};
  std::span<const int> row_offsets{};
  std::span<const char> row_text{};
  std::span<const int> work{}, sel{};
  int sel_count = 0, flag = 0;
};

// The arguments of a spin request as the recorder copies them.
struct SpinRequest {
  std::span<const float> data{};  // nr * nc
  int nr = 0, nc = 0, clen = 0;
  std::span<const int> col_offsets{};
  std::span<const char> col_text{};
  char axis = 0;
  std::span<const int> sel{};
  int flag = 0;
};

struct BrushEntry {
  std::vector<float> data;  // nr * nc
  Cell nr, nc, bp1, bp2, clen, rlen;
  std::vector<int> col_offsets;  // nc
  std::vector<char> col_text;    // clen
  std::vector<int> row_offsets;  // nr
  std::vector<char> row_text;    // rlen
  std::vector<int> work;         // nr
  std::vector<int> work2;        // nr, zero
  Cell sel_count;
  std::vector<int> sel;  // nr selection flags
  Cell flag;
  SpinPlot plot;
};

struct SpinEntry {
  std::vector<float> data;  // nr * nc
  Cell nr, nc, clen;
  std::vector<int> col_offsets;  // nc
  std::vector<char> col_text;    // clen
  std::vector<int> sel;          // nr
  Cell axis;
  Cell flag;
  SpinPlot plot;
};

}  // namespace vx
