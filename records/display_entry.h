// One recorded request of the display list: a typed record owning copies of
// the request's arguments.  The type codes are those the replays dispatch on.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/device.h"
#include "records/entries.h"

namespace vx {

inline constexpr int DL_LINES = 1;
inline constexpr int DL_POLYGON = 2;
inline constexpr int DL_POINTS = 3;
inline constexpr int DL_SEGMENTS = 4;
inline constexpr int DL_TEXT = 5;
inline constexpr int DL_PARDIFF = 6;
inline constexpr int DL_PARSET = 7;
inline constexpr int DL_BRUSH = 8;
inline constexpr int DL_SPIN = 9;
inline constexpr int DL_IMAGE = 10;

// Polyline, polygon and points share one shape; the code keeps them apart.
template <int Code>
struct PathEntry {
  std::vector<float> x, y;  // n each
  int n = 0;
  PathView view() const { return {x, y, n}; }
};
using LinesEntry = PathEntry<DL_LINES>;
using PolygonEntry = PathEntry<DL_POLYGON>;
using PointsEntry = PathEntry<DL_POINTS>;

struct SegmentsEntry {
  std::vector<float> x1, y1, x2, y2;  // n each
  int n = 0;
  SegmentsView view() const { return {x1, y1, x2, y2, n}; }
};

struct TextEntry {
  float x = 0.0f, y = 0.0f;
  std::vector<char> text;  // the n characters, followed by a zero byte when recorded
  int n = 0;
  float adj = 0.0f;
  TextView view() const { return {x, y, text.data(), n, adj}; }
};

// Recorded parameter changes: (index, value) pairs, n reals.
struct ParDiffEntry {
  std::vector<float> changes;
  int n = 0;
};

// A parameter snapshot: bgrp(1..n).
struct ParSetEntry {
  std::vector<float> values;
  int n = 0;
};

struct ImageEntry {
  std::vector<float> x, y, z;
  int nx = 0, ny = 0, nz = 0;
  float zlow = 0.0f, zhigh = 0.0f, missing = 0.0f;
  ImageView view() const { return {x, y, z, nx, ny, nz, zlow, zhigh, missing}; }
};

// A record whose type code this driver does not know.  The recorders never
// make one; it exists so that lists built elsewhere keep their codes.
struct ForeignEntry {
  int type = 0;
};

struct DisplayEntry {
  // Alternatives in type-code order (index + 1 is the code).  Brush and spin
  // records are large and are referred to by the device operations, so they
  // live on the heap of their own.
  using Payload = std::variant<LinesEntry, PolygonEntry, PointsEntry, SegmentsEntry, TextEntry,
                               ParDiffEntry, ParSetEntry, std::unique_ptr<BrushEntry>,
                               std::unique_ptr<SpinEntry>, ImageEntry, ForeignEntry>;
  Payload payload;

  int type() const {
    if (const auto* foreign = std::get_if<ForeignEntry>(&payload)) return foreign->type;
    return static_cast<int>(payload.index()) + 1;
  }
};

namespace detail {
template <class T>
struct is_owning_ptr : std::false_type {};
template <class T>
struct is_owning_ptr<std::unique_ptr<T>> : std::true_type {};
}  // namespace detail

// Visit the record held by an entry; brush and spin records are passed as
// the record itself, not its owning pointer.
template <class Entry, class F>
decltype(auto) visit_entry(Entry& entry, F&& f) {
  return std::visit(
      [&](auto& record) -> decltype(auto) {
        using R = std::remove_cvref_t<decltype(record)>;
        if constexpr (!detail::is_owning_ptr<R>::value)
          return f(record);
        else if constexpr (std::is_const_v<Entry>)
          return f(std::as_const(*record));
        else
          return f(*record);
      },
      entry.payload);
}

}  // namespace vx
