// copy_displaylist: a deep copy of a list, entry by entry.
#include <algorithm>

#include "core/diag.h"
#include "dpylist/list.h"
#include "dpylist/owned.h"

namespace vx {

namespace {

// A fresh plot state for the copied record, carrying the source's values.
void copy_plot(SpinPlot& to, const SpinPlot& from, int& nr, int& nc) {
  // Allocates the cells and tables first, all zero, so whatever the source lacks stays zero in the
  // copy.
  dspinplot(to, nr, nc);
  *to.c3 = from.c3 ? *from.c3 : 0;
  *to.c4 = from.c4 ? *from.c4 : 0;
  *to.c5 = from.c5 ? *from.c5 : 0;
  *to.c8 = from.c8 ? *from.c8 : 0;
  // The smaller size bounds the copy: with 12 source values and room for 10, the last two are left
  // out; with 8, the final two stay zero.
  std::copy_n(from.values.begin(), std::min(from.values.size(), to.values.size()),
              to.values.begin());
  // A null source row is skipped, which leaves the zero row made by dspinplot.
  for (std::size_t i = 0; i < to.matrix.size(); ++i) {
    if (from.matrix[i]) *to.matrix[i] = *from.matrix[i];
  }
}

std::unique_ptr<BrushEntry> copy_brush(const BrushEntry& from) {
  auto brush = guard_memory([] { return std::make_unique<BrushEntry>(); });
  BrushEntry& b = *brush;
  b.data = copy_array(from.data);
  b.nr = copy_cell(from.nr);
  b.nc = copy_cell(from.nc);
  b.bp1 = copy_cell(from.bp1);
  b.bp2 = copy_cell(from.bp2);
  b.clen = copy_cell(from.clen);
  b.rlen = copy_cell(from.rlen);
  b.col_offsets = copy_array(from.col_offsets);
  b.col_text = copy_array(from.col_text);
  b.row_offsets = copy_array(from.row_offsets);
  b.row_text = copy_array(from.row_text);
  b.work = copy_array(from.work);
  b.work2 = copy_array(from.work2);
  b.sel_count = copy_cell(from.sel_count);
  b.sel = copy_array(from.sel);
  b.flag = new_cell(0);  // the copy is not a request being served
  // The plot keeps the addresses of b.nr and b.nc, so both cells must be filled before this call
  // and not replaced after it. Passing the source's cells would tie the copy to a record that may
  // be released first.
  copy_plot(b.plot, from.plot, *b.nr, *b.nc);
  return brush;
}

// Works like copy_brush, except that axis and flag restart at 0 instead of taking the source's
// values.
std::unique_ptr<SpinEntry> copy_spin(const SpinEntry& from) {
  auto spin = guard_memory([] { return std::make_unique<SpinEntry>(); });
  SpinEntry& s = *spin;
  s.data = copy_array(from.data);
  s.nr = copy_cell(from.nr);
  s.nc = copy_cell(from.nc);
  s.clen = copy_cell(from.clen);
  s.col_offsets = copy_array(from.col_offsets);
  s.col_text = copy_array(from.col_text);
  s.sel = copy_array(from.sel);
  s.axis = new_cell(0);
  s.flag = new_cell(0);
  copy_plot(s.plot, from.plot, *s.nr, *s.nc);
  return spin;
}

// One template serves the path kinds; Code is part of the type, so the copy keeps its source's
// kind.
template <int Code>
PathEntry<Code> copy_record(const PathEntry<Code>& from) {
  return {copy_array(from.x), copy_array(from.y), from.n};
}

// The braces fill the record by position, and a swapped pair of arrays would still compile.
SegmentsEntry copy_record(const SegmentsEntry& from) {
  return {copy_array(from.x1), copy_array(from.y1), copy_array(from.x2), copy_array(from.y2),
          from.n};
}

TextEntry copy_record(const TextEntry& from) {
  TextEntry to{from.x, from.y, {}, from.n, from.adj};
  // The copy holds exactly the n characters.
  to.text = copy_array(std::span<const char>(from.text), from.n);
  // A zero byte after the n characters in the source is not carried over, so the copy's text must
  // be read by n.
  return to;
}

ParDiffEntry copy_record(const ParDiffEntry& from) { return {copy_array(from.changes), from.n}; }

ParSetEntry copy_record(const ParSetEntry& from) { return {copy_array(from.values), from.n}; }

ImageEntry copy_record(const ImageEntry& from) {
  return {copy_array(from.x), copy_array(from.y), copy_array(from.z), from.nx, from.ny,
          from.nz, from.zlow, from.zhigh, from.missing};
}

ForeignEntry copy_record(const ForeignEntry& from) {
  dmprog("Unknown type in copy_displaylist.");
  return from;
}

// Brush and spin records sit behind a unique_ptr, which cannot be copied, so they are rebuilt and
// must not be null. The other kinds pick a copy_record overload by type; a new kind without one
// fails to compile.
DisplayEntry copy_entry(const DisplayEntry& from) {
  return std::visit(
      [](const auto& record) -> DisplayEntry {
        using R = std::remove_cvref_t<decltype(record)>;
        if constexpr (std::is_same_v<R, std::unique_ptr<BrushEntry>>)
          return DisplayEntry{copy_brush(*record)};
        else if constexpr (std::is_same_v<R, std::unique_ptr<SpinEntry>>)
          return DisplayEntry{copy_spin(*record)};
        else
          return DisplayEntry{copy_record(record)};
      },
      from.payload);
}

}  // namespace

// A null list and an empty one both give null, so a caller cannot tell them apart from the result.
// The source is only read.
std::unique_ptr<DisplayList> copy_displaylist(const DisplayList* list) {
  if (list == nullptr || list->entries.empty()) return nullptr;
  // A partial copy is released by its owner if memory runs out part-way.
  auto copy = guard_memory([] { return std::make_unique<DisplayList>(); });
  for (const DisplayEntry& entry : list->entries) {
    // The duplicate is complete before it joins the list, so copy never holds a half-built entry.
    DisplayEntry duplicate = copy_entry(entry);
    guard_memory([&] { copy->entries.push_back(std::move(duplicate)); });
  }
  return copy;
}

}  // namespace vx
