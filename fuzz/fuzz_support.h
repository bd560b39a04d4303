// What every fuzz target does with a picture: load it from the input, and
// when it loads, draw it the way generation does. A failure of a described
// kind (velmora::Exception and its subclasses) is a correct answer to a
// damaged file; any other exception escapes, ends the run through
// std::terminate and is reported by libFuzzer as a crash, like a sanitizer
// finding, a leak, a timeout or running out of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "graphics/core/errors.h"
#include "graphics/core/graphic.h"
#include "graphics/core/surface.h"

namespace velmora::fuzz {

// Loads the input into a fresh picture; false when the reader refused it.
inline bool Load(TGraphic& picture, const std::uint8_t* data, std::size_t size) {
  try {
    picture.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Draws the picture into fresh white squares of the given edge lengths. A
// drawing failure the program reports (an Exception: the error box shows it)
// is allowed.
inline void DrawAt(const TGraphic& picture, std::initializer_list<int> sizes) {
  for (const int n : sizes) {
    TSurface surface(n, n, kWhite);
    try {
      picture.StretchDraw(surface);
    } catch (const Exception&) {
    }
  }
}

// The reader targets: load, then draw at a small and a mid-sized edge.
template <typename Graphic>
int FuzzReader(const std::uint8_t* data, std::size_t size) {
  Graphic picture;
  if (Load(picture, data, size)) DrawAt(picture, {16, 48});
  return 0;
}

}  // namespace velmora::fuzz
