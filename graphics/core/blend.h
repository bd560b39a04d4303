// The combining formulas of per-pixel alpha drawing. C is the surface's
// channel value before drawing, c the picture's, a the picture's alpha.
#pragma once

#include <cstdint>

namespace velmora {

// True colour with alpha (colour type 6): alpha 0 keeps the surface, 255
// takes the picture's colour, anything between mixes them with rounding.
constexpr std::uint8_t BlendRgba(std::uint8_t C, std::uint8_t c, std::uint8_t a) {
  if (a == 0) return C;
  if (a == 255) return c;
  return static_cast<std::uint8_t>(((255 - a) * C + a * c + 127) / 255);
}

// Grey with alpha (colour type 4): the rounded mix for every alpha.
constexpr std::uint8_t BlendGreyAlpha(std::uint8_t C, std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>(((255 - a) * C + a * c + 127) / 255);
}

// Palette with tRNS values (colour type 3): a mix divided by 256.
constexpr std::uint8_t BlendPalette(std::uint8_t C, std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>((a * c + (255 - a) * C + 255) / 256);
}

}  // namespace velmora
