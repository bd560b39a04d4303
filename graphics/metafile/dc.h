// The drawing state and operations a metafile's records call on: mapping
// from logical units to the surface, pens, brushes and fonts, figures and
// paths, clipping, images and text, in the manner of the Windows graphics
// device interface the records were written for. Both metafile formats
// play through it.
//
// Coordinates flow logical -> world transform -> window/viewport mapping ->
// the reference device the metafile was made for -> the destination surface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/metafile/raster/canvas.h"
#include "graphics/metafile/raster/fill.h"
#include "graphics/metafile/raster/geometry.h"
#include "graphics/core/rgba_image.h"
#include "graphics/core/surface.h"

namespace velmora::metafile {

using raster::Affine;
using raster::Contour;
using raster::PointD;

// Values of the records' enumerations that the state keeps.
enum MapMode { kMmText = 1, kMmLoMetric, kMmHiMetric, kMmLoEnglish, kMmHiEnglish, kMmTwips, kMmIsotropic, kMmAnisotropic };
enum BkMode { kTransparent = 1, kOpaque = 2 };
enum PolyFillMode { kAlternate = 1, kWinding = 2 };
enum StretchMode { kBlackOnWhite = 1, kWhiteOnBlack = 2, kColorOnColor = 3, kHalftone = 4 };
enum ClipCombine { kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5 };
enum PenStyle {
  kPsSolid = 0, kPsDash, kPsDot, kPsDashDot, kPsDashDotDot, kPsNull, kPsInsideFrame, kPsUserStyle, kPsAlternate
};
inline constexpr std::uint32_t kPsStyleMask = 0xF, kPsEndCapMask = 0xF00, kPsJoinMask = 0xF000,
                                kPsGeometric = 0x10000;
enum BrushStyle { kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3, kBsDibPattern = 5, kBsDibPatternPt = 6 };
enum TextAlign : std::uint32_t { kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24 };
enum TextOptions : std::uint32_t { kEtoOpaque = 2, kEtoClipped = 4, kEtoGlyphIndex = 0x10, kEtoPdy = 0x2000 };

struct LogPen {
  // Old pens (width in logical units, round ends, wide ones always solid),
  // cosmetic pens (one pixel whatever the width) and geometric pens (ends,
  // joins and dashes as their style says).
  enum class Kind { Old, Cosmetic, Geometric };
  Kind kind = Kind::Old;
  std::uint32_t style = kPsSolid;  // type, end cap, join and geometric flag
  double width = 0;                // logical units; 0 is always one pixel
  Rgb colour{0, 0, 0};
  std::vector<double> userStyle;  // dash and gap lengths of a user style
};

struct LogBrush {
  int style = kBsSolid;
  Rgb colour{255, 255, 255};
  int hatch = 0;
  std::shared_ptr<const RgbaImage> pattern;
  bool monochrome = false;  // two-colour pattern: takes the text and background colours
};

struct LogFont {
  int height = 0, width = 0, escapement = 0, weight = 400;
  bool italic = false, underline = false, strikeout = false;
  int charset = 1, quality = 0;
  std::string face;  // UTF-8
};

// The device a metafile was made for and where it lands on the surface.
struct DeviceSetup {
  double pxPerMmX = 96 / 25.4, pxPerMmY = 96 / 25.4;  // resolution of the reference device
  Affine toDestination;                               // reference device pixels -> surface pixels
};

// One image drawing call: a source picture (or none, for pattern
// operations), its part to draw and where it goes in logical units.
struct ImageCall {
  double x = 0, y = 0, width = 0, height = 0;  // destination, logical
  const RgbaImage* image = nullptr;            // rows top to bottom
  double srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;  // in image pixels
  enum class Mode { Rop, AlphaBlend, Transparent } mode = Mode::Rop;
  std::uint32_t rop = 0x00CC0020;  // ternary raster operation (source copy)
  int constantAlpha = 255;          // AlphaBlend: the constant alpha
  bool sourceAlpha = false;         // AlphaBlend: per-pixel premultiplied alpha
  Rgb transparent{0, 0, 0};         // Transparent: the colour left out
};

struct TextCall {
  PointD reference;               // logical
  std::u32string text;
  std::vector<double> dx;         // advances, logical; empty for the font's own
  std::uint32_t options = 0;
  std::optional<std::array<double, 4>> rect;  // left, top, right, bottom, logical
};

struct GradientVertex {
  PointD point;  // logical
  double r, g, b;  // 0 .. 255
};

class DeviceContext {
 public:
  DeviceContext(TSurface& surface, raster::WorkBudget& budget, const DeviceSetup& setup);

  raster::WorkBudget& Budget() { return budget_; }

  // Mapping.
  void SetMapMode(int mode);
  void SetWindowOrg(double x, double y);
  void SetWindowExt(double x, double y);
  void SetViewportOrg(double x, double y);
  void SetViewportExt(double x, double y);
  void OffsetWindowOrg(double x, double y);
  void OffsetViewportOrg(double x, double y);
  void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
  void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
  void SetWorldTransform(const Affine& world);
  // 1 identity, 2 left multiply, 3 right multiply, 4 set.
  void ModifyWorldTransform(const Affine& xform, int mode);
  void SaveDC();
  void RestoreDC(int which);

  // Attributes.
  void SetBkColor(Rgb c) { state_.bkColour = c; }
  void SetBkMode(int m) { state_.bkMode = m; }
  void SetTextColor(Rgb c) { state_.textColour = c; }
  void SetTextAlign(std::uint32_t a) { state_.textAlign = a; }
  void SetPolyFillMode(int m) { state_.polyFillMode = m; }
  void SetRop2(int rop) { if (rop >= 1 && rop <= 16) state_.rop2 = rop; }
  void SetStretchMode(int m) { state_.stretchMode = m; }
  void SetArcDirection(int d) { state_.clockwise = d == 2; }
  void SetMiterLimit(double m) { if (m >= 1 && m < 1e6) state_.miterLimit = m; }
  void SetBrushOrg(int x, int y) { state_.brushOrgX = x; state_.brushOrgY = y; }
  void SelectPen(const LogPen& pen) { state_.pen = pen; }
  void SelectBrush(const LogBrush& brush) { state_.brush = brush; }
  void SelectFont(const LogFont& font) { state_.font = font; }
  const LogBrush& Brush() const { return state_.brush; }
  Rgb TextColour() const { return state_.textColour; }

  // Figures; points are logical.
  void MoveTo(PointD p);
  void LineTo(PointD p);
  void Polyline(std::span<const PointD> points);
  void PolylineTo(std::span<const PointD> points);
  void PolyBezier(std::span<const PointD> points);
  void PolyBezierTo(std::span<const PointD> points);
  void Polygon(std::span<const PointD> points);
  void PolyPolygon(std::span<const std::vector<PointD>> polygons);
  void PolyPolyline(std::span<const std::vector<PointD>> polylines);
  // Point types: 1 close figure (a flag), 2 line to, 4 Bezier to, 6 move to.
  void PolyDraw(std::span<const PointD> points, std::span<const std::uint8_t> types);
  void Rectangle(double l, double t, double r, double b);
  void RoundRect(double l, double t, double r, double b, double w, double h);
  void Ellipse(double l, double t, double r, double b);
  enum class ArcKind { Arc, ArcTo, Chord, Pie };
  void Arc(ArcKind kind, double l, double t, double r, double b, PointD start, PointD end);
  void AngleArc(PointD centre, double radius, double startDegrees, double sweepDegrees);
  void SetPixel(PointD p, Rgb colour);

  // Paths.
  void BeginPath();
  void EndPath();
  void CloseFigure();
  void AbortPath();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void WidenPath();
  void SelectClipPath(int combine);

  // Clipping.
  void IntersectClipRect(double l, double t, double r, double b);
  void ExcludeClipRect(double l, double t, double r, double b);
  void OffsetClipRgn(double dx, double dy);
  // Rectangles in reference device pixels; an empty list with kRgnCopy
  // removes the clipping.
  void SelectClipRects(std::span<const std::array<double, 4>> rects, int combine);
  void SetMetaRgn();

  // Regions given as rectangles in logical units.
  void FillRects(std::span<const std::array<double, 4>> rects, const LogBrush& brush);
  void FrameRects(std::span<const std::array<double, 4>> rects, const LogBrush& brush, double w, double h);
  void InvertRects(std::span<const std::array<double, 4>> rects);

  void DrawImage(const ImageCall& call);
  void PatBlt(double x, double y, double w, double h, std::uint32_t rop);
  void TextOut(const TextCall& call);
  // Rectangles (pairs of vertex indices) or triangles (triples); mode 0
  // horizontal, 1 vertical, 2 triangles.
  void GradientFill(std::span<const GradientVertex> vertices, std::span<const std::uint32_t> indices, int mode);

  // The transform from logical units to surface pixels (for tests).
  Affine LogicalToSurface();

 private:
  struct Figure {
    Contour points;  // surface pixels
    bool closed = false;
  };
  struct State {
    int mapMode = kMmText;
    PointD winOrg{0, 0}, winExt{1, 1}, vpOrg{0, 0}, vpExt{1, 1};
    Affine world;
    LogPen pen;
    LogBrush brush;
    LogFont font;
    Rgb textColour{0, 0, 0}, bkColour{255, 255, 255};
    int bkMode = kOpaque, polyFillMode = kAlternate, rop2 = raster::kRopCopyPen, stretchMode = kBlackOnWhite;
    std::uint32_t textAlign = 0;
    bool clockwise = false;
    double miterLimit = 10;
    int brushOrgX = 0, brushOrgY = 0;
    PointD current{0, 0};  // surface pixels
    std::shared_ptr<const raster::ClipMask> clip, meta;
  };

  // Transforms.
  PointD Device(PointD logical);         // rounded to whole pixels
  PointD DeviceExact(PointD logical);
  PointD DeviceVector(PointD logical);
  bool AxisAligned();
  // The corners of a logical rectangle on whole surface pixels, in the
  // order left-top, right-top, right-bottom, left-bottom.
  Contour DeviceCorners(double l, double t, double r, double b);
  // The same for each rectangle (left, top, right, bottom).
  std::vector<Contour> DeviceRects(std::span<const std::array<double, 4>> rects);
  // A logical rectangle as a normalised box of whole surface pixels, when
  // the transform keeps rectangles upright.
  bool DeviceBox(double l, double t, double r, double b, double& L, double& T, double& R, double& B);
  raster::EllipseShape EllipseFor(double l, double t, double r, double b, double inset);
  double PenWidthPx();

  // Output of figures: into the path while one is being built, else drawn.
  void Emit(std::vector<Figure> figures, bool fill, bool stroke);
  void Fill(std::span<const Contour> contours, const LogBrush& brush, raster::FillRule rule);
  void Stroke(std::span<const Figure> figures);
  // Fills the contour in one colour, copied over what the surface holds
  // whatever the raster operation: text backgrounds and decorations.
  void FillSolid(const Contour& contour, Rgb colour);
  raster::Paint PaintFor(const LogBrush& brush) const;
  bool BrushDraws(const LogBrush& brush) const;
  raster::FillRule Rule() const {
    return state_.polyFillMode == kWinding ? raster::FillRule::Winding : raster::FillRule::Alternate;
  }
  void AddToPath(Figure figure, bool join);
  void FlattenPathTo(std::vector<Figure>& figures);

  // The steps of TextOut: request and measure the font, lay the line out
  // (advances and alignment), fill its background, draw the glyphs, then
  // underline and strike it out.
  struct TextFont;
  struct TextLayout;
  bool RequestFont(TextFont& font);  // false when the size overflows
  TextLayout LayOutText(const TextCall& call, const TextFont& font);
  void FillTextBackground(const TextCall& call, const TextFont& font, const TextLayout& layout);
  void DrawGlyphs(const TextCall& call, const TextFont& font, const TextLayout& layout);
  void DrawDecorations(const TextFont& font, const TextLayout& layout);

  // Clipping.
  std::shared_ptr<raster::ClipMask> MaskOf(std::span<const Contour> contours, raster::FillRule rule);
  void Combine(std::shared_ptr<raster::ClipMask> shape, int combine);
  void UpdateClip();

  TSurface& surface_;
  raster::WorkBudget& budget_;
  raster::Canvas canvas_;
  DeviceSetup setup_;
  State state_;
  std::vector<State> saved_;
  bool transformValid_ = false;
  Affine transform_;  // logical -> surface

  bool pathOpen_ = false;
  bool pathWidened_ = false;
  std::vector<Figure> path_;
  std::size_t pathPoints_ = 0;
  bool figureOpen_ = false;  // the last figure of the path takes further lines
};

// The most points one figure, or one path, holds once its curves are
// flattened. A curve becomes up to 256 points, so a record of curves could
// otherwise ask for gigabytes; 2^21 points (32 MB) is more than any real
// figure needs, and what goes beyond is left out.
inline constexpr std::size_t kMaxFigurePoints = std::size_t{1} << 21;

// The largest number of states SaveDC keeps. Each saved state can hold two
// clipping masks of the surface's size, so an unbounded stack could hold
// gigabytes; real pictures nest a handful of levels.
inline constexpr std::size_t kMaxSavedStates = 64;

}  // namespace velmora::metafile
