// Text for the vector renderer: fonts found through fontconfig, glyphs
// rendered by FreeType, in the fonts module (modules/fonts), which is opened
// the first time text is drawn. When no font engine (the module cannot be
// opened or cannot start) or no font is available, text is measured as
// empty and nothing is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/metafile/raster/fill.h"
#include "graphics/metafile/raster/geometry.h"

namespace velmora::raster {

struct FontRequest {
  std::string family;  // UTF-8; empty for the default sans-serif face
  int weight = 400;    // 100 .. 900
  bool italic = false;
  int charset = 1;  // the logical font's character set (for the language)
  bool antialias = true;

  friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// Sizes in device pixels at a given em size.
struct FontMetrics {
  double ascent = 0, descent = 0;     // cell above and below the baseline
  double averageWidth = 0;            // average character width
  double underlinePosition = 0;       // below the baseline (positive down)
  double strikeoutPosition = 0;       // above the baseline
  double lineThickness = 1;
  double unitsPerCell = 1;            // em / (ascent + descent)
};

struct TextRun {
  FontRequest font;
  double emPx = 0;        // em height in device pixels
  double widthScale = 1;  // horizontal stretch of the glyphs
  double angle = 0;       // baseline direction, radians, anticlockwise on screen
  PointD origin;          // start of the baseline, device pixels
  std::u32string text;
  // Where each character starts, relative to origin (device pixels); one per
  // character.
  std::vector<PointD> offsets;
};

// Receives one pixel of a glyph with its coverage (1 .. 255).
using CoverageSink = std::function<void(int x, int y, int coverage)>;

class FontEngine {
 public:
  // The engine, or null when FreeType or fontconfig cannot start.
  static FontEngine* Get();

  // Finding a face through fontconfig takes about a millisecond: each
  // search that the engine has not made before is charged this many steps.
  static constexpr std::uint64_t kFaceSearchCost = std::uint64_t{1} << 20;

  // False when no face matches the font (or the budget is spent).
  virtual bool Metrics(const FontRequest& font, double emPx, FontMetrics& out, WorkBudget& budget) = 0;
  // The natural advance of each character along the baseline, in pixels.
  virtual std::vector<double> Advances(const FontRequest& font, double emPx, double widthScale,
                                       const std::u32string& text, WorkBudget& budget) = 0;
  virtual void Draw(const TextRun& run, int width, int height, WorkBudget& budget, const CoverageSink& sink) = 0;

 protected:
  virtual ~FontEngine() = default;
};

// The largest em size drawn, in device pixels: larger text would need glyph
// images of more than 16 million pixels each and is left out.
inline constexpr double kMaxTextEmPx = 4096;

}  // namespace velmora::raster
