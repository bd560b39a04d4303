// Aliased rasterisation: polygon fills by scanline, one-pixel lines, and the
// outlines of wide pens as polygons. Everything is clipped to a width x
// height pixel area before any per-pixel work, and all work is charged to a
// budget so that a hostile drawing cannot run for long.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "graphics/metafile/raster/geometry.h"

namespace velmora::raster {

// A cap on the work one playback may do, counted in elementary steps (an
// edge crossing a scanline, a pixel painted, a curve segment). Once spent,
// every further drawing call does nothing.
class WorkBudget {
 public:
  explicit WorkBudget(std::uint64_t steps) : left_(steps) {}
  // Takes n steps; false (and the budget empty) when fewer are left.
  bool Spend(std::uint64_t n) {
    if (n > left_) {
      left_ = 0;
      exhausted_ = true;
      return false;
    }
    left_ -= n;
    return true;
  }
  bool Exhausted() const { return exhausted_; }

 private:
  std::uint64_t left_;
  bool exhausted_ = false;
};

enum class FillRule { Alternate, Winding };

// Receives the pixels x0 .. x1 - 1 of row y (already inside the area).
using SpanSink = std::function<void(int y, int x0, int x1)>;

// A pixel area: x0 .. x1 - 1 across, y0 .. y1 - 1 down.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Fills the contours (each closed implicitly) by the rule: a pixel (x, y) is
// inside when the point (x, y) is, points on a left or top edge counting as
// inside and those on a right or bottom edge as outside. Only pixels in the
// box are passed on. Contours with a point that is not finite are skipped.
void FillContours(std::span<const Contour> contours, FillRule rule, PixelBox box, WorkBudget& budget,
                  const SpanSink& sink);
inline void FillContours(std::span<const Contour> contours, FillRule rule, int width, int height, WorkBudget& budget,
                         const SpanSink& sink) {
  FillContours(contours, rule, PixelBox{0, 0, width, height}, budget, sink);
}

// The on/off pattern of a styled one-pixel line, in pixels along the line's
// major axis, and where in it the next pixel falls. An empty pattern is a
// solid line. The phase carries over from one segment of a figure to the
// next.
struct LineStyle {
  std::vector<int> pattern;  // on, off, on, off ... (each > 0)
  std::uint64_t phase = 0;
  bool On();  // the state of the next pixel, advancing the phase
  void Skip(std::uint64_t pixels);
};

// Receives one pixel of a line and whether the style has it on.
using PixelSink = std::function<void(int x, int y, bool on)>;

// A one-pixel line from a to b (device points, rounded to whole pixels),
// the end pixel excluded unless includeLast.
void DrawSegment(PointD a, PointD b, bool includeLast, int width, int height, LineStyle& style, WorkBudget& budget,
                 const PixelSink& sink);

enum class LineCap { Round, Square, Flat };
enum class LineJoin { Round, Bevel, Miter };

struct WidePen {
  double width = 1;  // device pixels
  LineCap cap = LineCap::Round;
  LineJoin join = LineJoin::Round;
  double miterLimit = 10;
};

// The area a wide pen covers along a polyline, as pieces (one per segment,
// join and end) whose union is the stroke; each piece goes to the sink as
// it is made, so a long line never holds all its pieces at once.
using PieceSink = std::function<void(const Contour& piece)>;
void StrokeOutline(const Contour& line, bool closed, const WidePen& pen, WorkBudget& budget, const PieceSink& sink);

// Splits a polyline into its dashes (the on parts of pattern, lengths in
// device pixels).
std::vector<Contour> DashPolyline(const Contour& line, bool closed, std::span<const double> pattern,
                                  WorkBudget& budget);

}  // namespace velmora::raster
