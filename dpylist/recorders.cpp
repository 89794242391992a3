// The recorders: one display-list entry per request, holding its own copies
// of the request's arguments.  Each entry is built completely before it is
// appended, so an allocation that fails leaves the list as it was.
#include <memory>

#include "dpylist/display_list.h"
#include "dpylist/list.h"
#include "dpylist/owned.h"

namespace vx {

namespace {

template <class Path>
void record_path(std::span<const float> x, std::span<const float> y, int n) {
  Path path;
  path.x = copy_array(x, n);
  path.y = copy_array(y, n);
  path.n = n;
  append_entry(DisplayEntry{std::move(path)});
}

}  // namespace

void dlinsz(std::span<const float> x, std::span<const float> y, int n) {
  record_path<LinesEntry>(x, y, n);
}

void dpolyz(std::span<const float> x, std::span<const float> y, int n) {
  record_path<PolygonEntry>(x, y, n);
}

void dpntsz(std::span<const float> x, std::span<const float> y, int n) {
  record_path<PointsEntry>(x, y, n);
}

void dsegsz(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
            std::span<const float> y2, int n) {
  SegmentsEntry segments;
  segments.x1 = copy_array(x1, n);
  segments.y1 = copy_array(y1, n);
  segments.x2 = copy_array(x2, n);
  segments.y2 = copy_array(y2, n);
  segments.n = n;
  append_entry(DisplayEntry{std::move(segments)});
}

void dtextz(float x, float y, const char* text, int n, float adj) {
  TextEntry entry;
  entry.x = x;
  entry.y = y;
  // The characters and a zero byte after them.
  entry.text = alloc_array<char>(n > 0 ? n + 1L : 1L);
  if (text != nullptr && n > 0) std::copy_n(text, n, entry.text.begin());
  entry.n = n;
  entry.adj = adj;
  append_entry(DisplayEntry{std::move(entry)});
}

void ddiffz(std::span<const float> changes, int n) {
  ParDiffEntry entry;
  entry.changes = copy_array(changes, n);
  entry.n = n;
  append_entry(DisplayEntry{std::move(entry)});
}

void dinitz(std::span<const float> values, int n) {
  ParSetEntry entry;
  entry.values = copy_array(values, n);
  entry.n = n;
  append_entry(DisplayEntry{std::move(entry)});
}

void dimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z, int nx,
            int ny, int nz, float zlow, float zhigh, float missing) {
  ImageEntry image;
  image.x = copy_array(x, nx);
  image.y = copy_array(y, ny);
  image.z = copy_array(z, nz);
  image.nx = nx;
  image.ny = ny;
  image.nz = nz;
  image.zlow = zlow;
  image.zhigh = zhigh;
  image.missing = missing;
  append_entry(DisplayEntry{std::move(image)});
}

BrushEntry& dbrshz(std::span<const float> data, int nr, int nc, int bp1, int bp2, int clen,
                   int rlen, std::span<const int> col_offsets, std::span<const char> col_text,
                   std::span<const int> row_offsets, std::span<const char> row_text,
                   std::span<const int> work, std::span<const int> sel, int sel_count, int flag) {
  auto brush = guard_memory([] { return std::make_unique<BrushEntry>(); });
  BrushEntry& b = *brush;
  b.data = copy_array(data, table_size(nr, nc));
  b.nr = new_cell(nr);
  b.nc = new_cell(nc);
  b.bp1 = new_cell(bp1);
  b.bp2 = new_cell(bp2);
  b.clen = new_cell(clen);
  b.rlen = new_cell(rlen);
  b.col_offsets = copy_array(col_offsets, nc);
  b.col_text = copy_array(col_text, clen);
  b.row_offsets = copy_array(row_offsets, nr);
  b.row_text = copy_array(row_text, rlen);
  b.work = copy_array(work, nr);
  b.work2 = alloc_array<int>(nr);
  b.sel_count = new_cell(sel_count);
  b.sel = copy_array(sel, nr);
  b.flag = new_cell(flag);
  dspinplot(b.plot, *b.nr, *b.nc);
  append_entry(DisplayEntry{std::move(brush)});
  return b;
}

SpinEntry& dspinz(std::span<const float> data, int nr, int nc, int clen,
                  std::span<const int> col_offsets, std::span<const char> col_text, char axis,
                  std::span<const int> sel, int flag) {
  auto spin = guard_memory([] { return std::make_unique<SpinEntry>(); });
  SpinEntry& s = *spin;
  s.data = copy_array(data, table_size(nr, nc));
  s.nr = new_cell(nr);
  s.nc = new_cell(nc);
  s.clen = new_cell(clen);
  s.col_offsets = copy_array(col_offsets, nc);
  s.col_text = copy_array(col_text, clen);
  s.sel = copy_array(sel, nr);
  // The axis byte is stored sign-extended, as a signed char reads.
  s.axis = new_cell(static_cast<signed char>(axis));
  s.flag = new_cell(flag);
  dspinplot(s.plot, *s.nr, *s.nc);
  append_entry(DisplayEntry{std::move(spin)});
  return s;
}

}  // namespace vx
