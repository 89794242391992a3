// The recorders: one display-list entry per request, holding its own copies
// of the request's arguments.  Each entry is built completely before it is
// appended, so an allocation that fails leaves the list as it was.
#include <algorithm>
#include <memory>

#include "dpylist/recorders.h"
#include "dpylist/list.h"
#include "dpylist/owned.h"

namespace vx {

namespace {

// The caller's array as the entry's own when it holds exactly count
// elements (none for a count below 1); otherwise a copy of count elements.
template <class T>
std::vector<T> own_array(std::vector<T>&& src, long count) {
  // Clamping the count at zero lets a negative n match an empty vector. With count 3, a vector of
  // 3 elements gives up its storage, one of 5 is copied down to its first 3, and one of 2 is
  // copied with a zero third element.
  if (static_cast<long>(src.size()) == std::max(0L, count)) return std::move(src);
  return copy_array(std::span<const T>(src), count);
}

// Path must have x, y and n members. Both arrays are fitted to the same n, so a replay can index
// either one up to n; n itself is stored as given, even when negative.
template <class Path>
void record_path(std::vector<float>&& x, std::vector<float>&& y, int n) {
  Path path;
  path.x = own_array(std::move(x), n);
  path.y = own_array(std::move(y), n);
  path.n = n;
  append_entry(DisplayEntry{std::move(path)});
}

}  // namespace

void dlinsz(std::vector<float> x, std::vector<float> y, int n) {
  record_path<LinesEntry>(std::move(x), std::move(y), n);
}

void dpolyz(std::vector<float> x, std::vector<float> y, int n) {
  record_path<PolygonEntry>(std::move(x), std::move(y), n);
}

void dpntsz(std::vector<float> x, std::vector<float> y, int n) {
  record_path<PointsEntry>(std::move(x), std::move(y), n);
}

void dsegsz(std::vector<float> x1, std::vector<float> y1, std::vector<float> x2,
            std::vector<float> y2, int n) {
  SegmentsEntry segments;
  segments.x1 = own_array(std::move(x1), n);
  segments.y1 = own_array(std::move(y1), n);
  segments.x2 = own_array(std::move(x2), n);
  segments.y2 = own_array(std::move(y2), n);
  segments.n = n;
  append_entry(DisplayEntry{std::move(segments)});
}

void dtextz(float x, float y, const char* text, int n, float adj) {
  // The characters and a zero byte after them.
  std::vector<char> block = alloc_array<char>(n > 0 ? n + 1L : 1L);
  // A null text leaves the block all zero, so the entry holds n zero characters. The block already
  // has the length and final zero that the vector overload looks for, so it is moved there and not
  // copied again.
  if (text != nullptr && n > 0) std::copy_n(text, n, block.begin());
  dtextz(x, y, std::move(block), n, adj);
}

void dtextz(float x, float y, std::vector<char> text, int n, float adj) {
  TextEntry entry;
  entry.x = x;
  entry.y = y;
  // The wanted size is at least 1, so an empty vector fails the first test and back() is never
  // called on it. For n = 3, a vector holding "abc" and a zero byte has size 4 and is taken over
  // whole.
  if (static_cast<long>(text.size()) == std::max(0, n) + 1L && text.back() == '\0') {
    entry.text = std::move(text);
  } else {
    entry.text = alloc_array<char>(n > 0 ? n + 1L : 1L);
    // At most n characters are copied into n + 1 bytes, so the last byte stays zero: with n = 3
    // and five characters given, three are kept and the fourth byte ends them.
    std::copy_n(text.begin(), std::min<long>(static_cast<long>(text.size()), std::max(0, n)),
                entry.text.begin());
  }
  entry.n = n;
  entry.adj = adj;
  append_entry(DisplayEntry{std::move(entry)});
}

void ddiffz(std::vector<float> changes, int n) {
  ParDiffEntry entry;
  entry.changes = own_array(std::move(changes), n);
  entry.n = n;
  append_entry(DisplayEntry{std::move(entry)});
}

// The values come as a view of the caller's storage, so they are always copied; later changes
// there don't reach the recorded snapshot.
void dinitz(std::span<const float> values, int n) {
  ParSetEntry entry;
  entry.values = copy_array(values, n);
  entry.n = n;
  append_entry(DisplayEntry{std::move(entry)});
}

ImageEntry& dimagz(ImageEntry image) {
  image.x = own_array(std::move(image.x), image.nx);
  image.y = own_array(std::move(image.y), image.ny);
  image.z = own_array(std::move(image.z), image.nz);
  // The reference is to the entry held by the list, since the parameter has been moved from and
  // ends with the call.
  return std::get<ImageEntry>(append_entry(DisplayEntry{std::move(image)}).payload);
}

BrushEntry& dbrshz(const BrushRequest& r) {
  // The names bind to the request's fields by position, so their order here must follow the
  // declaration of BrushRequest.
  const auto [data, nr, nc, bp1, bp2, clen, rlen, col_offsets, col_text, row_offsets, row_text,
              work, sel, sel_count, flag] = r;
  auto brush = guard_memory([] { return std::make_unique<BrushEntry>(); });
  // The reference is to the heap object, so it stays usable after the owning pointer is moved into
  // the list, and can be returned.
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
  // The count is stored beside sel but doesn't size it: sel has one element per row, nr in all.
  b.sel_count = new_cell(sel_count);
  b.sel = copy_array(sel, nr);
  b.flag = new_cell(flag);
  // The plot is set up from the cells, so nr and nc must be filled before this call.
  dspinplot(b.plot, *b.nr, *b.nc);
  append_entry(DisplayEntry{std::move(brush)});
  return b;
}

SpinEntry& dspinz(const SpinRequest& r) {
  const auto [data, nr, nc, clen, col_offsets, col_text, axis, sel, flag] = r;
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
