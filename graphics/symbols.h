// The plotting-symbol rule: 19 symbols built from 8 shapes, drawn through an
// outline routine and a fill routine that take user coordinates.
#pragma once

#include <span>

namespace vx {

using ShapeRoutine = void (*)(std::span<const float> x, std::span<const float> y, int n);

struct SymbolRoutines {
  ShapeRoutine outline;
  ShapeRoutine fill;
  float default_size;  // inches, used when bgrp(128) is not greater than 0
};

// Draw symbol s at the n points (nothing for s outside 0..18).
void mark_symbols(std::span<const float> x, std::span<const float> y, int n, int s,
                  const SymbolRoutines& routines);

}  // namespace vx
