// TMetafile: an enhanced metafile (emf) or a placeable Windows metafile
// (wmf), told apart by content whatever the file's extension, and played
// back scaled into the rectangle (0, 0)-(n - 1, n - 1) of the surface: by our
// own renderer, on Windows by the system (windows/).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/core/graphic.h"
#include "graphics/metafile/play.h"

namespace velmora {

// The text of every metafile failure, whatever the format and the damage.
inline constexpr const char* kMetafileNotValid = "Metafile is not valid";

class TMetafile : public TGraphic {
 public:
  enum class Format { None, Enhanced, Placeable };

  // Accepts an enhanced metafile whose header record, declared length and
  // chain of records are sound, or a placeable metafile whose 22-byte header
  // has the right key and checksum, a non-zero units-per-inch, a sound
  // metafile header and a sound chain of records. Anything else fails with
  // EInvalidGraphic("Metafile is not valid").
  void LoadFromBytes(std::span<const std::uint8_t> data) override;

  // The picture's size in pixels at 96 dpi: from the frame (0.01 mm) of an
  // enhanced metafile, from the bounding box and units per inch of a
  // placeable one.
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  // Plays the records scaled into (0, 0)-(width - 1, height - 1) of the
  // surface, over what it holds.
  void StretchDraw(TSurface& surface) const override;

  Format Kind() const { return format_; }

 private:
  Format format_ = Format::None;
  std::vector<std::uint8_t> data_;
  metafile::EmfHeader emf_;
  metafile::WmfHeader wmf_;
  int width_ = 0, height_ = 0;
};

// The work one playback may do, in the renderer's steps (an edge crossing a
// scanline, a pixel painted, a record read, a glyph pixel rendered): a base
// for the records themselves and 256 times the surface's area, so that even
// a large icon can be painted over 256 times. That is about a second at
// most on this class of machine; a metafile that asks for more, by billions
// of records or shapes, stops drawing there and shows what was drawn.
#ifndef VELMORA_FUZZ_LIMITS
inline constexpr std::uint64_t kMetafileBaseBudget = std::uint64_t{1} << 26;
inline constexpr std::uint64_t kMetafileLayerBudget = 256;
#else
// The fuzz build (see graphics/core/checked.h) allows 2^16 steps and 16 times
// the area: under the sanitizers a step that allocates (a dash of a dashed
// pen) costs about a microsecond, so that a metafile of a few bytes that
// repeats its records would otherwise take a second. The rule that stops
// drawing is the same.
inline constexpr std::uint64_t kMetafileBaseBudget = std::uint64_t{1} << 16;
inline constexpr std::uint64_t kMetafileLayerBudget = 16;
#endif

}  // namespace velmora
