#include "graphics/metafile/dc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/metafile/raster/text.h"

namespace velmora::metafile {

namespace {

using raster::EllipseShape;
using raster::FillRule;

constexpr double kPi = std::numbers::pi;

double Cross(PointD a, PointD b) { return a.x * b.y - a.y * b.x; }

// Rectangle corners as a contour, in the order left-top, right-top,
// right-bottom, left-bottom.
Contour Corners(double l, double t, double r, double b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

PointD Rounded(PointD p) { return {std::round(p.x), std::round(p.y)}; }

// Dash patterns of styled pens: pixels for one-pixel pens, multiples of the
// width for wide ones.
std::vector<int> ThinPattern(const LogPen& pen) {
  switch (pen.style & kPsStyleMask) {
    case kPsDash: return {18, 6};
    case kPsDot: return {3, 3};
    case kPsDashDot: return {9, 6, 3, 6};
    case kPsDashDotDot: return {9, 3, 3, 3, 3, 3};
    case kPsAlternate: return {1, 1};
    case kPsUserStyle: {
      std::vector<int> out;
      for (double v : pen.userStyle) out.push_back(static_cast<int>(std::clamp(std::round(v), 1.0, 1e6)));
      return out;
    }
    default: return {};
  }
}

std::vector<double> WidePattern(const LogPen& pen, double width, double scale) {
  std::vector<double> unit;
  switch (pen.style & kPsStyleMask) {
    case kPsDash: unit = {3, 1}; break;
    case kPsDot: unit = {1, 1}; break;
    case kPsDashDot: unit = {3, 1, 1, 1}; break;
    case kPsDashDotDot: unit = {3, 1, 1, 1, 1, 1}; break;
    case kPsAlternate: unit = {1, 1}; break;
    case kPsUserStyle: {
      std::vector<double> out;
      for (double v : pen.userStyle) out.push_back(std::fabs(v) * scale);
      return out;
    }
    default: return {};
  }
  for (double& v : unit) v *= width;
  return unit;
}

std::shared_ptr<raster::ClipMask> Copy(const raster::ClipMask& m) { return std::make_shared<raster::ClipMask>(m); }

}  // namespace

DeviceContext::DeviceContext(TSurface& surface, raster::WorkBudget& budget, const DeviceSetup& setup)
    : surface_(surface), budget_(budget), canvas_(surface, budget), setup_(setup) {
  state_.pen.kind = LogPen::Kind::Cosmetic;
}

// ---------------------------------------------------------------- mapping

Affine DeviceContext::LogicalToSurface() {
  if (!transformValid_) {
    const State& s = state_;
    double sx = 1, sy = 1;
    if (s.mapMode != kMmText) {
      sx = s.vpExt.x / s.winExt.x;
      sy = s.vpExt.y / s.winExt.y;
      if (s.mapMode == kMmIsotropic) {
        const double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
    }
    const Affine page{sx, 0, 0, sy, s.vpOrg.x - s.winOrg.x * sx, s.vpOrg.y - s.winOrg.y * sy};
    transform_ = raster::Then(raster::Then(s.world, page), setup_.toDestination);
    // A transform that overflowed maps everything nowhere; drawing with it
    // is skipped by the finiteness checks of the rasteriser.
    transformValid_ = true;
  }
  return transform_;
}

PointD DeviceContext::DeviceExact(PointD p) { return LogicalToSurface().Apply(p); }
PointD DeviceContext::Device(PointD p) { return Rounded(DeviceExact(p)); }
PointD DeviceContext::DeviceVector(PointD v) { return LogicalToSurface().ApplyVector(v); }
bool DeviceContext::AxisAligned() { return LogicalToSurface().AxisAligned(); }

Contour DeviceContext::DeviceCorners(double l, double t, double r, double b) {
  Contour c;
  for (const PointD& p : Corners(l, t, r, b)) c.push_back(Device(p));
  return c;
}

void DeviceContext::SetMapMode(int mode) {
  if (mode < kMmText || mode > kMmAnisotropic) return;
  // Millimetres per logical unit of the fixed modes.
  static constexpr double kMmPerUnit[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
  const int previous = state_.mapMode;
  state_.mapMode = mode;
  if (mode >= kMmLoMetric && mode <= kMmTwips) {
    state_.winExt = {1, 1};
    state_.vpExt = {kMmPerUnit[mode] * setup_.pxPerMmX, -kMmPerUnit[mode] * setup_.pxPerMmY};
  } else if (mode == kMmIsotropic && previous != kMmIsotropic && previous != kMmAnisotropic) {
    state_.winExt = {1, 1};
    state_.vpExt = {0.1 * setup_.pxPerMmX, -0.1 * setup_.pxPerMmY};
  } else if (mode == kMmText) {
    state_.winExt = state_.vpExt = {1, 1};
  }
  transformValid_ = false;
}

void DeviceContext::SetWindowOrg(double x, double y) {
  state_.winOrg = {x, y};
  transformValid_ = false;
}
void DeviceContext::SetViewportOrg(double x, double y) {
  state_.vpOrg = {x, y};
  transformValid_ = false;
}
void DeviceContext::OffsetWindowOrg(double x, double y) { SetWindowOrg(state_.winOrg.x + x, state_.winOrg.y + y); }
void DeviceContext::OffsetViewportOrg(double x, double y) { SetViewportOrg(state_.vpOrg.x + x, state_.vpOrg.y + y); }

// Extents apply only in the two scalable modes, and never zero.
void DeviceContext::SetWindowExt(double x, double y) {
  if (x == 0 || y == 0 || (state_.mapMode != kMmIsotropic && state_.mapMode != kMmAnisotropic)) return;
  state_.winExt = {x, y};
  transformValid_ = false;
}
void DeviceContext::SetViewportExt(double x, double y) {
  if (x == 0 || y == 0 || (state_.mapMode != kMmIsotropic && state_.mapMode != kMmAnisotropic)) return;
  state_.vpExt = {x, y};
  transformValid_ = false;
}
void DeviceContext::ScaleWindowExt(double xn, double xd, double yn, double yd) {
  if (xd == 0 || yd == 0) return;
  SetWindowExt(state_.winExt.x * xn / xd, state_.winExt.y * yn / yd);
}
void DeviceContext::ScaleViewportExt(double xn, double xd, double yn, double yd) {
  if (xd == 0 || yd == 0) return;
  SetViewportExt(state_.vpExt.x * xn / xd, state_.vpExt.y * yn / yd);
}

void DeviceContext::SetWorldTransform(const Affine& world) {
  if (!world.Finite() || world.Determinant() == 0) return;
  state_.world = world;
  transformValid_ = false;
}

void DeviceContext::ModifyWorldTransform(const Affine& xform, int mode) {
  switch (mode) {
    case 1: SetWorldTransform(Affine{}); break;
    case 2: SetWorldTransform(raster::Then(xform, state_.world)); break;
    case 3: SetWorldTransform(raster::Then(state_.world, xform)); break;
    case 4: SetWorldTransform(xform); break;
    default: break;
  }
}

void DeviceContext::SaveDC() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

void DeviceContext::RestoreDC(int which) {
  // Negative: relative to the newest saved state; positive: the n-th one.
  std::int64_t index = which < 0 ? static_cast<std::int64_t>(saved_.size()) + which : std::int64_t{which} - 1;
  if (which == 0 || index < 0 || index >= static_cast<std::int64_t>(saved_.size())) return;
  state_ = saved_[static_cast<std::size_t>(index)];
  saved_.resize(static_cast<std::size_t>(index));
  transformValid_ = false;
  UpdateClip();
}

// ---------------------------------------------------------------- output

bool DeviceContext::DeviceBox(double l, double t, double r, double b, double& L, double& T, double& R, double& B) {
  if (!AxisAligned()) return false;
  const PointD p = Device({l, t}), q = Device({r, b});
  L = std::min(p.x, q.x);
  R = std::max(p.x, q.x);
  T = std::min(p.y, q.y);
  B = std::max(p.y, q.y);
  return true;
}

double DeviceContext::PenWidthPx() {
  const LogPen& pen = state_.pen;
  if (pen.kind == LogPen::Kind::Cosmetic || pen.width <= 0) return 1;
  const double w = std::round(pen.width * LogicalToSurface().Scale());
  return std::isfinite(w) ? std::max(w, 1.0) : 1.0;
}

raster::EllipseShape DeviceContext::EllipseFor(double l, double t, double r, double b, double inset) {
  double L, T, R, B;
  if (DeviceBox(l, t, r, b, L, T, R, B)) {
    // The curve passes through the centres of the box's outer pixels: the
    // right and bottom edges are exclusive.
    const double rx = std::max(0.0, (R - L - 1) / 2 - inset), ry = std::max(0.0, (B - T - 1) / 2 - inset);
    return {{(L + R - 1) / 2, (T + B - 1) / 2}, {rx, 0}, {0, ry}};
  }
  const PointD a = DeviceVector({(r - l) / 2, 0}), c = DeviceVector({0, (b - t) / 2});
  const double la = std::hypot(a.x, a.y), lc = std::hypot(c.x, c.y);
  const double ka = la > inset ? (la - inset) / la : 0, kc = lc > inset ? (lc - inset) / lc : 0;
  return {DeviceExact({(l + r) / 2, (t + b) / 2}), a * ka, c * kc};
}

bool DeviceContext::BrushDraws(const LogBrush& brush) const {
  switch (brush.style) {
    case kBsSolid:
    case kBsHatched: return true;
    case kBsPattern:
    case kBsDibPattern:
    case kBsDibPatternPt: return brush.pattern != nullptr;
    default: return false;
  }
}

raster::Paint DeviceContext::PaintFor(const LogBrush& brush) const {
  raster::Paint p;
  p.colour = brush.colour;
  p.originX = state_.brushOrgX;
  p.originY = state_.brushOrgY;
  p.background = state_.bkColour;
  if (brush.style == kBsHatched) {
    p.kind = raster::Paint::Kind::Hatch;
    p.hatch = brush.hatch;
    p.opaqueBackground = state_.bkMode == kOpaque;
  } else if (brush.pattern) {
    p.kind = raster::Paint::Kind::Pattern;
    p.pattern = brush.pattern;
    p.monochrome = brush.monochrome;
    if (brush.monochrome) p.colour = state_.textColour;
  }
  return p;
}

void DeviceContext::FillSolid(const Contour& contour, Rgb colour) {
  LogBrush solid;
  solid.colour = colour;
  const raster::Paint paint = PaintFor(solid);
  raster::FillContours({&contour, 1}, FillRule::Alternate, surface_.Width(), surface_.Height(), budget_,
                       [&](int y, int x0, int x1) { canvas_.FillSpan(y, x0, x1, paint, raster::kRopCopyPen); });
}

void DeviceContext::Fill(std::span<const Contour> contours, const LogBrush& brush, FillRule rule) {
  if (!BrushDraws(brush)) return;
  const raster::Paint paint = PaintFor(brush);
  const int rop = state_.rop2;
  raster::FillContours(contours, rule, surface_.Width(), surface_.Height(), budget_,
                       [&](int y, int x0, int x1) { canvas_.FillSpan(y, x0, x1, paint, rop); });
}

void DeviceContext::Stroke(std::span<const Figure> figures) {
  const LogPen& pen = state_.pen;
  if ((pen.style & kPsStyleMask) == kPsNull) return;
  const double width = PenWidthPx();
  const int rop = state_.rop2;
  if (width <= 1) {
    const Rgb colour = pen.colour, gap = state_.bkColour;
    const bool opaque = state_.bkMode == kOpaque;
    const auto sink = [&](int x, int y, bool on) {
      if (on) canvas_.PlotPixel(x, y, colour, rop);
      else if (opaque) canvas_.PlotPixel(x, y, gap, rop);
    };
    for (const Figure& f : figures) {
      raster::LineStyle style{ThinPattern(pen)};
      const std::size_t n = f.points.size();
      for (std::size_t i = 0; i + 1 < n; ++i)
        raster::DrawSegment(f.points[i], f.points[i + 1], false, surface_.Width(), surface_.Height(), style, budget_, sink);
      if (f.closed && n > 1)
        raster::DrawSegment(f.points[n - 1], f.points[0], false, surface_.Width(), surface_.Height(), style, budget_, sink);
    }
    return;
  }
  raster::WidePen wide;
  wide.width = width;
  wide.miterLimit = state_.miterLimit;
  std::vector<double> pattern;
  if (pen.kind == LogPen::Kind::Geometric) {
    const std::uint32_t cap = pen.style & kPsEndCapMask, join = pen.style & kPsJoinMask;
    wide.cap = cap == 0x100 ? raster::LineCap::Square : cap == 0x200 ? raster::LineCap::Flat : raster::LineCap::Round;
    wide.join = join == 0x1000 ? raster::LineJoin::Bevel : join == 0x2000 ? raster::LineJoin::Miter : raster::LineJoin::Round;
    pattern = WidePattern(pen, width, LogicalToSurface().Scale());
  }
  // The pieces of the stroke (segments, joins, ends) overlap: they are
  // gathered in a mask over the stroke's extent on the surface, and each
  // covered pixel is painted once.
  const double reach = width / 2 * std::max(1.0, wide.join == raster::LineJoin::Miter ? wide.miterLimit : 1.0) + 2;
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const Figure& f : figures)
    for (const PointD& p : f.points) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  auto clampTo = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, 1.0 * limit)); };
  const raster::PixelBox box{clampTo(std::floor(minX - reach), surface_.Width()), clampTo(std::floor(minY - reach), surface_.Height()),
                             clampTo(std::ceil(maxX + reach), surface_.Width()), clampTo(std::ceil(maxY + reach), surface_.Height())};
  if (box.Empty()) return;
  const std::size_t bw = static_cast<std::size_t>(box.x1 - box.x0), bh = static_cast<std::size_t>(box.y1 - box.y0);
  if (!budget_.Spend(bw * bh)) return;
  std::vector<std::uint8_t> covered(bw * bh, 0);
  // Pieces and dashes wholly outside the extent on the surface are passed
  // over before any work on them.
  auto outside = [&box](const Contour& c, double margin) {
    double lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
    for (const PointD& p : c) {
      lx = std::min(lx, p.x);
      ly = std::min(ly, p.y);
      hx = std::max(hx, p.x);
      hy = std::max(hy, p.y);
    }
    return !(hx + margin >= box.x0 && lx - margin < box.x1 && hy + margin >= box.y0 && ly - margin < box.y1);
  };
  const raster::PieceSink piece = [&](const Contour& c) {
    if (outside(c, 0)) return;
    raster::FillContours({&c, 1}, FillRule::Winding, box, budget_, [&](int y, int x0, int x1) {
      std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - box.y0) * bw + static_cast<std::size_t>(x0 - box.x0)),
                  x1 - x0, std::uint8_t{1});
    });
  };
  for (const Figure& f : figures) {
    if (pattern.empty()) {
      raster::StrokeOutline(f.points, f.closed, wide, budget_, piece);
    } else {
      for (const Contour& dash : raster::DashPolyline(f.points, f.closed, pattern, budget_))
        if (!outside(dash, reach)) raster::StrokeOutline(dash, false, wide, budget_, piece);
    }
  }
  LogBrush brush;
  brush.colour = pen.colour;
  const raster::Paint paint = PaintFor(brush);
  for (std::size_t row = 0; row < bh; ++row) {
    const std::uint8_t* m = covered.data() + row * bw;
    for (std::size_t x = 0; x < bw;) {
      if (!m[x]) {
        ++x;
        continue;
      }
      std::size_t end = x;
      while (end < bw && m[end]) ++end;
      canvas_.FillSpan(box.y0 + static_cast<int>(row), box.x0 + static_cast<int>(x), box.x0 + static_cast<int>(end), paint, rop);
      x = end;
    }
  }
}

void DeviceContext::AddToPath(Figure figure, bool join) {
  // A path holds at most kMaxFigurePoints points; what would go beyond is
  // left out.
  if (figure.points.empty() || figure.points.size() > kMaxFigurePoints - pathPoints_) return;
  pathPoints_ += figure.points.size();
  if (join && figureOpen_ && !path_.empty() && !path_.back().closed) {
    Contour& to = path_.back().points;
    auto from = figure.points.begin();
    if (!to.empty() && to.back() == *from) ++from;
    to.insert(to.end(), from, figure.points.end());
  } else {
    path_.push_back(std::move(figure));
  }
  figureOpen_ = !path_.back().closed;
}

void DeviceContext::Emit(std::vector<Figure> figures, bool fill, bool stroke) {
  if (pathOpen_) {
    for (Figure& f : figures) AddToPath(std::move(f), false);
    figureOpen_ = false;
    return;
  }
  if (fill) {
    std::vector<Contour> contours;
    for (const Figure& f : figures) contours.push_back(f.points);
    Fill(contours, state_.brush, Rule());
  }
  if (stroke) Stroke(figures);
}

// ---------------------------------------------------------------- figures

void DeviceContext::MoveTo(PointD p) {
  state_.current = Device(p);
  figureOpen_ = false;
}

void DeviceContext::LineTo(PointD p) {
  const PointD q = Device(p);
  Figure f{{state_.current, q}, false};
  state_.current = q;
  if (pathOpen_) AddToPath(std::move(f), true);
  else Stroke({&f, 1});
}

void DeviceContext::Polyline(std::span<const PointD> points) {
  if (points.size() < 2 || !budget_.Spend(points.size())) return;
  Figure f;
  for (const PointD& p : points) f.points.push_back(Device(p));
  Emit({std::move(f)}, false, true);
}

void DeviceContext::PolylineTo(std::span<const PointD> points) {
  if (points.empty() || !budget_.Spend(points.size())) return;
  Figure f{{state_.current}, false};
  for (const PointD& p : points) f.points.push_back(Device(p));
  state_.current = f.points.back();
  if (pathOpen_) AddToPath(std::move(f), true);
  else Stroke({&f, 1});
}

void DeviceContext::PolyBezier(std::span<const PointD> points) {
  // Neither uses nor moves the current position.
  if (points.size() < 4) return;
  Figure f{{Device(points[0])}, false};
  const std::size_t curves = (points.size() - 1) / 3;
  if (!budget_.Spend(curves * raster::kMaxCurveSegments)) return;
  for (std::size_t i = 0; i < curves && f.points.size() < kMaxFigurePoints; ++i) {
    const PointD p1 = Device(points[1 + 3 * i]), p2 = Device(points[2 + 3 * i]), p3 = Device(points[3 + 3 * i]);
    raster::FlattenBezier(f.points.back(), p1, p2, p3, f.points);
  }
  Emit({std::move(f)}, false, true);
}

void DeviceContext::PolyBezierTo(std::span<const PointD> points) {
  const std::size_t curves = points.size() / 3;
  if (curves == 0 || !budget_.Spend(curves * raster::kMaxCurveSegments)) return;
  Figure f{{state_.current}, false};
  for (std::size_t i = 0; i < curves && f.points.size() < kMaxFigurePoints; ++i) {
    const PointD p1 = Device(points[3 * i]), p2 = Device(points[3 * i + 1]), p3 = Device(points[3 * i + 2]);
    raster::FlattenBezier(f.points.back(), p1, p2, p3, f.points);
    f.points.back() = p3;
  }
  state_.current = f.points.back();
  if (pathOpen_) AddToPath(std::move(f), true);
  else Stroke({&f, 1});
}

void DeviceContext::Polygon(std::span<const PointD> points) {
  if (points.size() < 2 || !budget_.Spend(points.size())) return;
  Figure f{{}, true};
  for (const PointD& p : points) f.points.push_back(Device(p));
  Emit({std::move(f)}, true, true);
}

void DeviceContext::PolyPolygon(std::span<const std::vector<PointD>> polygons) {
  std::vector<Figure> figures;
  for (const auto& polygon : polygons) {
    if (polygon.size() < 2 || !budget_.Spend(polygon.size())) continue;
    Figure f{{}, true};
    for (const PointD& p : polygon) f.points.push_back(Device(p));
    figures.push_back(std::move(f));
  }
  Emit(std::move(figures), true, true);
}

void DeviceContext::PolyPolyline(std::span<const std::vector<PointD>> polylines) {
  for (const auto& line : polylines) Polyline(line);
}

void DeviceContext::PolyDraw(std::span<const PointD> points, std::span<const std::uint8_t> types) {
  const std::size_t n = std::min(points.size(), types.size());
  if (n == 0 || !budget_.Spend(n * 4)) return;
  std::vector<Figure> figures;
  bool joinFirst = true;
  Figure current{{state_.current}, false};
  auto flush = [&](bool closed) {
    current.closed = closed;
    if (current.points.size() > 1 || closed) figures.push_back(current);
    current = {{current.points.back()}, false};
  };
  for (std::size_t i = 0; i < n && current.points.size() < kMaxFigurePoints; ++i) {
    const std::uint8_t type = types[i] & ~1u;
    const bool close = (types[i] & 1u) != 0;
    if (type == 6) {
      if (current.points.size() > 1) flush(false);
      if (figures.empty()) joinFirst = false;
      current = {{Device(points[i])}, false};
    } else if (type == 2) {
      current.points.push_back(Device(points[i]));
      if (close) flush(true);
    } else if (type == 4 && i + 2 < n) {
      if (!budget_.Spend(raster::kMaxCurveSegments)) return;
      const PointD p3 = Device(points[i + 2]);
      raster::FlattenBezier(current.points.back(), Device(points[i]), Device(points[i + 1]), p3, current.points);
      current.points.back() = p3;
      i += 2;
      if (types[i] & 1u) flush(true);
    }
  }
  if (current.points.size() > 1) flush(false);
  state_.current = current.points.back();
  if (pathOpen_) {
    for (std::size_t k = 0; k < figures.size(); ++k) AddToPath(std::move(figures[k]), k == 0 && joinFirst);
    return;
  }
  Stroke(figures);
}

void DeviceContext::Rectangle(double l, double t, double r, double b) {
  const bool inside = (state_.pen.style & kPsStyleMask) == kPsInsideFrame;
  const double inset = inside ? PenWidthPx() / 2 : 0;
  double L, T, R, B;
  Figure f{{}, true};
  if (DeviceBox(l, t, r, b, L, T, R, B)) {
    // Right and bottom edges are exclusive: the outline runs through the
    // last pixels inside, and a fill without an outline stops one short.
    if (R <= L || B <= T) return;
    f.points = Corners(L + inset, T + inset, R - 1 - inset, B - 1 - inset);
  } else {
    for (const PointD& p : Corners(l, t, r, b)) f.points.push_back(DeviceExact(p));
  }
  Emit({std::move(f)}, true, true);
}

void DeviceContext::RoundRect(double l, double t, double r, double b, double w, double h) {
  double L, T, R, B;
  PointD centre, ax, ay;  // box centre and half-axes along logical x and y
  if (DeviceBox(l, t, r, b, L, T, R, B)) {
    if (R <= L || B <= T) return;
    centre = {(L + R - 1) / 2, (T + B - 1) / 2};
    ax = {(R - L - 1) / 2, 0};
    ay = {0, (B - T - 1) / 2};
  } else {
    centre = DeviceExact({(l + r) / 2, (t + b) / 2});
    ax = DeviceVector({(r - l) / 2, 0});
    ay = DeviceVector({0, (b - t) / 2});
    if (l > r) ax = ax * -1;
    if (t > b) ay = ay * -1;
  }
  const double lx = std::hypot(ax.x, ax.y), ly = std::hypot(ay.x, ay.y);
  if (!(lx > 0) || !(ly > 0)) {
    Rectangle(l, t, r, b);
    return;
  }
  const PointD cw = DeviceVector({w / 2, 0}), ch = DeviceVector({0, h / 2});
  const double rx = std::min(std::hypot(cw.x, cw.y), lx), ry = std::min(std::hypot(ch.x, ch.y), ly);
  const PointD ux = ax * (1 / lx), uy = ay * (1 / ly);
  // Corner centres, clockwise from the top left, and the quarter each draws.
  const PointD cx = ux * (lx - rx), cy = uy * (ly - ry);
  const PointD centres[4] = {centre - cx - cy, centre + cx - cy, centre + cx + cy, centre - cx + cy};
  Figure f{{}, true};
  for (int k = 0; k < 4; ++k) {
    const EllipseShape corner{centres[k], ux * rx, uy * ry};
    raster::FlattenArc(corner, kPi + k * kPi / 2, kPi + (k + 1) * kPi / 2, f.points);
  }
  Emit({std::move(f)}, true, true);
}

void DeviceContext::Ellipse(double l, double t, double r, double b) {
  const bool inside = (state_.pen.style & kPsStyleMask) == kPsInsideFrame;
  const EllipseShape e = EllipseFor(l, t, r, b, inside ? PenWidthPx() / 2 : 0);
  Figure f{{}, true};
  raster::FlattenArc(e, 0, 2 * kPi, f.points);
  f.points.pop_back();
  Emit({std::move(f)}, true, true);
}

void DeviceContext::Arc(ArcKind kind, double l, double t, double r, double b, PointD start, PointD end) {
  const EllipseShape e = EllipseFor(l, t, r, b, 0);
  const double t0 = e.ParameterOf(DeviceExact(start)), t1 = e.ParameterOf(DeviceExact(end));
  // Anticlockwise on the surface by default: with the half-axes of a
  // surface-upright ellipse the parameter then decreases.
  const bool increasing = (Cross(e.a, e.b) > 0) == state_.clockwise;
  double sweep = increasing ? t1 - t0 : t0 - t1;
  if (sweep <= 1e-12) sweep += 2 * kPi;
  Figure f{{}, false};
  if (kind == ArcKind::Pie) f.points.push_back(e.centre);
  raster::FlattenArc(e, t0, increasing ? t0 + sweep : t0 - sweep, f.points);
  switch (kind) {
    case ArcKind::Arc: Emit({std::move(f)}, false, true); break;
    case ArcKind::ArcTo: {
      f.points.insert(f.points.begin(), state_.current);
      state_.current = f.points.back();
      if (pathOpen_) AddToPath(std::move(f), true);
      else Stroke({&f, 1});
      break;
    }
    case ArcKind::Chord:
    case ArcKind::Pie:
      f.closed = true;
      Emit({std::move(f)}, true, true);
      break;
  }
}

void DeviceContext::AngleArc(PointD centre, double radius, double startDegrees, double sweepDegrees) {
  if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
  const EllipseShape e{DeviceExact(centre), DeviceVector({radius, 0}), DeviceVector({0, -radius})};
  const double t0 = startDegrees * kPi / 180;
  const double sweep = std::clamp(sweepDegrees, -3600.0, 3600.0) * kPi / 180;
  Figure f{{state_.current}, false};
  raster::FlattenArc(e, t0, t0 + sweep, f.points);
  state_.current = f.points.back();
  if (pathOpen_) AddToPath(std::move(f), true);
  else Stroke({&f, 1});
}

void DeviceContext::SetPixel(PointD p, Rgb colour) {
  const PointD d = Device(p);
  if (d.x >= 0 && d.y >= 0 && d.x < surface_.Width() && d.y < surface_.Height())
    canvas_.Put(static_cast<int>(d.x), static_cast<int>(d.y), colour);
}

// ---------------------------------------------------------------- paths

void DeviceContext::BeginPath() {
  path_.clear();
  pathPoints_ = 0;
  pathOpen_ = true;
  pathWidened_ = false;
  figureOpen_ = false;
}

void DeviceContext::EndPath() { pathOpen_ = false; }

void DeviceContext::CloseFigure() {
  if (pathOpen_ && figureOpen_ && !path_.empty()) path_.back().closed = true;
  figureOpen_ = false;
}

void DeviceContext::AbortPath() {
  path_.clear();
  pathPoints_ = 0;
  pathOpen_ = false;
  pathWidened_ = false;
}

void DeviceContext::FillPath() {
  pathOpen_ = false;
  if (pathWidened_) {
    // A widened path is the pen's outline: filling it paints the stroke.
    Stroke(path_);
  } else {
    std::vector<Contour> contours;
    for (const Figure& f : path_) contours.push_back(f.points);
    Fill(contours, state_.brush, Rule());
  }
  AbortPath();
}

void DeviceContext::StrokePath() {
  pathOpen_ = false;
  Stroke(path_);
  AbortPath();
}

void DeviceContext::StrokeAndFillPath() {
  pathOpen_ = false;
  std::vector<Contour> contours;
  for (const Figure& f : path_) contours.push_back(f.points);
  if (!pathWidened_) Fill(contours, state_.brush, Rule());
  Stroke(path_);
  AbortPath();
}

void DeviceContext::WidenPath() {
  if (!pathOpen_) pathWidened_ = true;
}

void DeviceContext::SelectClipPath(int combine) {
  pathOpen_ = false;
  std::vector<Contour> contours;
  for (const Figure& f : path_) contours.push_back(f.points);
  Combine(MaskOf(contours, Rule()), combine);
  AbortPath();
}

// ---------------------------------------------------------------- clipping

std::shared_ptr<raster::ClipMask> DeviceContext::MaskOf(std::span<const Contour> contours, FillRule rule) {
  const int w = surface_.Width(), h = surface_.Height();
  // A mask costs a pass over the surface: charged so that a stream of
  // clipping records cannot run for long.
  if (!budget_.Spend(static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h))) return nullptr;
  auto mask = std::make_shared<raster::ClipMask>(raster::ClipMask::All(w, h, 0));
  raster::FillContours(contours, rule, w, h, budget_, [&](int y, int x0, int x1) {
    std::fill_n(&mask->At(x0, y), x1 - x0, std::uint8_t{1});
  });
  return mask;
}

void DeviceContext::Combine(std::shared_ptr<raster::ClipMask> shape, int combine) {
  if (!shape) return;
  const std::shared_ptr<const raster::ClipMask>& current = state_.clip;
  auto mix = [&](auto op) {
    auto out = std::make_shared<raster::ClipMask>(*shape);
    for (std::size_t i = 0; i < out->inside.size(); ++i)
      out->inside[i] = op(current ? current->inside[i] : std::uint8_t{1}, shape->inside[i]);
    return out;
  };
  switch (combine) {
    case kRgnCopy: state_.clip = shape; break;
    case kRgnAnd: state_.clip = current ? mix([](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a & b); }) : shape; break;
    case kRgnOr:
      if (current) state_.clip = mix([](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a | b); });
      break;
    case kRgnXor: state_.clip = mix([](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a ^ b); }); break;
    case kRgnDiff: state_.clip = mix([](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a & (b ^ 1)); }); break;
    default: return;
  }
  UpdateClip();
}

void DeviceContext::UpdateClip() {
  const auto& clip = state_.clip;
  const auto& meta = state_.meta;
  // Joining the two masks is a pass over the surface, charged like any
  // other; once the budget is spent nothing more is drawn anyway.
  if (clip && meta && budget_.Spend(clip->inside.size())) {
    auto both = Copy(*clip);
    for (std::size_t i = 0; i < both->inside.size(); ++i) both->inside[i] &= meta->inside[i];
    canvas_.SetClip(std::move(both));
  } else {
    canvas_.SetClip(clip ? clip : meta);
  }
}

void DeviceContext::IntersectClipRect(double l, double t, double r, double b) {
  const Contour c = DeviceCorners(l, t, r, b);
  Combine(MaskOf({&c, 1}, FillRule::Alternate), kRgnAnd);
}

void DeviceContext::ExcludeClipRect(double l, double t, double r, double b) {
  const Contour c = DeviceCorners(l, t, r, b);
  Combine(MaskOf({&c, 1}, FillRule::Alternate), kRgnDiff);
}

void DeviceContext::OffsetClipRgn(double dx, double dy) {
  if (!state_.clip) return;
  const PointD v = Rounded(DeviceVector({dx, dy}));
  if (!IsFinite(v)) return;
  const int w = surface_.Width(), h = surface_.Height();
  if (!budget_.Spend(static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h))) return;
  auto out = std::make_shared<raster::ClipMask>(raster::ClipMask::All(w, h, 0));
  const double ox = std::clamp(v.x, -1.0 * w, 1.0 * w), oy = std::clamp(v.y, -1.0 * h, 1.0 * h);
  const int sx = static_cast<int>(ox), sy = static_cast<int>(oy);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int fx = x - sx, fy = y - sy;
      if (fx >= 0 && fy >= 0 && fx < w && fy < h) out->At(x, y) = state_.clip->At(fx, fy);
    }
  state_.clip = out;
  UpdateClip();
}

void DeviceContext::SelectClipRects(std::span<const std::array<double, 4>> rects, int combine) {
  if (rects.empty() && combine == kRgnCopy) {
    state_.clip = nullptr;
    UpdateClip();
    return;
  }
  std::vector<Contour> contours;
  for (const auto& r : rects) {
    Contour c;
    for (const PointD& p : Corners(r[0], r[1], r[2], r[3])) c.push_back(Rounded(setup_.toDestination.Apply(p)));
    contours.push_back(std::move(c));
  }
  Combine(MaskOf(contours, FillRule::Winding), combine);
}

void DeviceContext::SetMetaRgn() {
  if (state_.clip && state_.meta && budget_.Spend(state_.clip->inside.size())) {
    auto both = Copy(*state_.clip);
    for (std::size_t i = 0; i < both->inside.size(); ++i) both->inside[i] &= state_.meta->inside[i];
    state_.meta = std::move(both);
  } else if (state_.clip) {
    state_.meta = state_.clip;
  }
  state_.clip = nullptr;
  UpdateClip();
}

// ---------------------------------------------------------------- regions

std::vector<Contour> DeviceContext::DeviceRects(std::span<const std::array<double, 4>> rects) {
  std::vector<Contour> contours;
  for (const auto& r : rects) contours.push_back(DeviceCorners(r[0], r[1], r[2], r[3]));
  return contours;
}

void DeviceContext::FillRects(std::span<const std::array<double, 4>> rects, const LogBrush& brush) {
  Fill(DeviceRects(rects), brush, FillRule::Winding);
}

void DeviceContext::FrameRects(std::span<const std::array<double, 4>> rects, const LogBrush& brush, double w, double h) {
  std::vector<std::array<double, 4>> strips;
  for (const auto& r : rects) {
    const double l = std::min(r[0], r[2]), rr = std::max(r[0], r[2]), t = std::min(r[1], r[3]), b = std::max(r[1], r[3]);
    const double fw = std::min(std::fabs(w), (rr - l) / 2), fh = std::min(std::fabs(h), (b - t) / 2);
    strips.push_back({l, t, rr, t + fh});
    strips.push_back({l, b - fh, rr, b});
    strips.push_back({l, t, l + fw, b});
    strips.push_back({rr - fw, t, rr, b});
  }
  FillRects(strips, brush);
}

void DeviceContext::InvertRects(std::span<const std::array<double, 4>> rects) {
  raster::FillContours(DeviceRects(rects), FillRule::Winding, surface_.Width(), surface_.Height(), budget_,
                       [&](int y, int x0, int x1) {
                         for (int x = x0; x < x1; ++x) canvas_.PlotPixel(x, y, {0, 0, 0}, 6);
                       });
}

// ---------------------------------------------------------------- images

void DeviceContext::PatBlt(double x, double y, double w, double h, std::uint32_t rop) {
  ImageCall call;
  call.x = x;
  call.y = y;
  call.width = w;
  call.height = h;
  call.rop = rop;
  DrawImage(call);
}

namespace {

// Where an image call lands on the surface: the parallelogram p0 + u ex +
// v ey (0 <= u, v < 1), its corners on whole pixels when the mapping keeps
// rectangles upright, and the box of pixels that may hold it, within the
// surface.
struct ImagePlacement {
  PointD p0, ex, ey;
  double det = 0;  // Cross(ex, ey), never 0
  bool upright = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::optional<ImagePlacement> PlaceImage(const Affine& T, const ImageCall& call, int w, int h) {
  ImagePlacement at;
  PointD px = T.Apply({call.x + call.width, call.y}), py = T.Apply({call.x, call.y + call.height});
  at.p0 = T.Apply({call.x, call.y});
  at.upright = T.AxisAligned();
  if (at.upright) {
    at.p0 = Rounded(at.p0);
    px = Rounded(px);
    py = Rounded(py);
  }
  at.ex = px - at.p0;
  at.ey = py - at.p0;
  at.det = Cross(at.ex, at.ey);
  if (at.det == 0 || !std::isfinite(at.det)) return std::nullopt;
  const PointD p0 = at.p0, p3 = px + at.ey;
  auto lo = [](double v, int limit) { return static_cast<int>(std::clamp(std::floor(v), 0.0, 1.0 * limit)); };
  auto hi = [](double v, int limit) { return static_cast<int>(std::clamp(std::ceil(v), 0.0, 1.0 * limit)); };
  at.x0 = lo(std::min({p0.x, px.x, py.x, p3.x}), w);
  at.x1 = hi(std::max({p0.x, px.x, py.x, p3.x}), w);
  at.y0 = lo(std::min({p0.y, px.y, py.y, p3.y}), h);
  at.y1 = hi(std::max({p0.y, px.y, py.y, p3.y}), h);
  if (at.x0 >= at.x1 || at.y0 >= at.y1) return std::nullopt;
  return at;
}

// A source pixel: its colour and its alpha (255 where the source has none).
struct SourcePixel {
  Rgb colour{0, 0, 0};
  int alpha = 255;
};

// The source under the surface pixel (x, y), which lies at (u, v) of the
// placement: with average, the mean of the source pixels it covers; else
// the source pixel its centre falls on. Nothing when that falls outside
// the source, or the source rectangle overflows.
std::optional<SourcePixel> SampleSource(const RgbaImage& image, const ImageCall& call, const ImagePlacement& at,
                                        bool average, int x, int y, double u, double v) {
  if (!average) {
    const double sxp = std::floor(call.srcX + u * call.srcWidth), syp = std::floor(call.srcY + v * call.srcHeight);
    if (!(sxp >= 0 && syp >= 0 && sxp < image.width && syp < image.height)) return std::nullopt;
    const std::uint8_t* q = image.Pixel(static_cast<int>(sxp), static_cast<int>(syp));
    return SourcePixel{{q[0], q[1], q[2]}, q[3]};
  }
  const double ua = (x - at.p0.x) / at.ex.x, ub = (x + 1 - at.p0.x) / at.ex.x;
  const double va = (y - at.p0.y) / at.ey.y, vb = (y + 1 - at.p0.y) / at.ey.y;
  const double sxa = call.srcX + std::min(ua, ub) * call.srcWidth, sxb = call.srcX + std::max(ua, ub) * call.srcWidth;
  const double sya = call.srcY + std::min(va, vb) * call.srcHeight, syb = call.srcY + std::max(va, vb) * call.srcHeight;
  if (!std::isfinite(sxa) || !std::isfinite(sxb) || !std::isfinite(sya) || !std::isfinite(syb)) return std::nullopt;
  const int ca = static_cast<int>(std::clamp(std::floor(std::min(sxa, sxb)), 0.0, image.width - 1.0));
  const int cb = static_cast<int>(std::clamp(std::ceil(std::max(sxa, sxb)), ca + 1.0, 1.0 * image.width));
  const int ra = static_cast<int>(std::clamp(std::floor(std::min(sya, syb)), 0.0, image.height - 1.0));
  const int rb = static_cast<int>(std::clamp(std::ceil(std::max(sya, syb)), ra + 1.0, 1.0 * image.height));
  unsigned long sum[3] = {0, 0, 0}, count = 0;
  for (int r = ra; r < rb; ++r)
    for (int k = ca; k < cb; ++k) {
      const std::uint8_t* q = image.Pixel(k, r);
      sum[0] += q[0];
      sum[1] += q[1];
      sum[2] += q[2];
      ++count;
    }
  return SourcePixel{{static_cast<std::uint8_t>(sum[0] / count), static_cast<std::uint8_t>(sum[1] / count),
                      static_cast<std::uint8_t>(sum[2] / count)}};
}

// What the call's mode makes of source s over the surface colour d: a
// blend by constant and per-pixel alpha, the source unless it has the
// transparent colour (then nothing: the pixel is left alone), or the
// ternary raster operation rop of the brush pattern (asked of pattern()
// only when the operation uses it), the source and d.
template <class Pattern>
std::optional<Rgb> CombineImagePixel(const ImageCall& call, int rop, const SourcePixel& s, Rgb d, Pattern&& pattern) {
  switch (call.mode) {
    case ImageCall::Mode::AlphaBlend: {
      const int ca = std::clamp(call.constantAlpha, 0, 255);
      const int sa = call.sourceAlpha ? s.alpha * ca / 255 : ca;
      // Per-pixel alpha sources hold premultiplied colour.
      auto mix = [&](std::uint8_t sc, std::uint8_t dc) {
        return static_cast<std::uint8_t>(std::min(255, sc * ca / 255 + dc * (255 - sa) / 255));
      };
      return Rgb{mix(s.colour.r, d.r), mix(s.colour.g, d.g), mix(s.colour.b, d.b)};
    }
    case ImageCall::Mode::Transparent:
      if (s.colour == call.transparent) return std::nullopt;
      return s.colour;
    case ImageCall::Mode::Rop: {
      if (rop == 0xCC) return s.colour;  // source copy
      const Rgb p = pattern();
      return Rgb{raster::Rop3(rop, p.r, s.colour.r, d.r), raster::Rop3(rop, p.g, s.colour.g, d.g),
                 raster::Rop3(rop, p.b, s.colour.b, d.b)};
    }
  }
  return Rgb{0, 0, 0};
}

}  // namespace

void DeviceContext::DrawImage(const ImageCall& call) {
  const std::optional<ImagePlacement> placed = PlaceImage(LogicalToSurface(), call, surface_.Width(), surface_.Height());
  if (!placed) return;
  const ImagePlacement& at = *placed;
  if (!budget_.Spend(static_cast<std::uint64_t>(at.x1 - at.x0) * static_cast<std::uint64_t>(at.y1 - at.y0))) return;

  const RgbaImage* image = call.image;
  if (image && (image->width <= 0 || image->height <= 0)) return;
  // Source rectangles come through a transform read from the file.
  if (!std::isfinite(call.srcX) || !std::isfinite(call.srcY) || !std::isfinite(call.srcWidth) ||
      !std::isfinite(call.srcHeight))
    return;
  const int rop = static_cast<int>((call.rop >> 16) & 0xFF);
  const bool needsPattern = ((rop >> 4) ^ rop) & 0x0F;
  const raster::Paint paint = PaintFor(state_.brush);
  const bool brushDraws = BrushDraws(state_.brush);
  // A reduced picture in halftone mode takes the mean of the source pixels
  // under each surface pixel; everything else takes the nearest one.
  const bool average = image && at.upright && state_.stretchMode == kHalftone && call.mode == ImageCall::Mode::Rop &&
                       (std::fabs(call.srcWidth) > std::fabs(at.ex.x) || std::fabs(call.srcHeight) > std::fabs(at.ey.y));
  if (average && !budget_.Spend(static_cast<std::uint64_t>(image->width) * static_cast<std::uint64_t>(image->height)))
    return;

  for (int y = at.y0; y < at.y1; ++y) {
    for (int x = at.x0; x < at.x1; ++x) {
      const PointD c{x + 0.5 - at.p0.x, y + 0.5 - at.p0.y};
      const double u = Cross(c, at.ey) / at.det, v = Cross(at.ex, c) / at.det;
      if (!(u >= 0 && u < 1 && v >= 0 && v < 1) || !canvas_.Visible(x, y)) continue;
      const Rgb d = canvas_.Get(x, y);
      // Without a source (pattern operations) the source is black.
      SourcePixel s;
      if (image) {
        const std::optional<SourcePixel> sampled = SampleSource(*image, call, at, average, x, y, u, v);
        if (!sampled) continue;
        s = *sampled;
      }
      const std::optional<Rgb> out = CombineImagePixel(call, rop, s, d, [&] {
        Rgb p{0, 0, 0};
        if (needsPattern && brushDraws && !paint.ColourAt(x, y, p)) p = state_.bkColour;
        return p;
      });
      if (out) canvas_.Put(x, y, *out);
    }
  }
}

// ---------------------------------------------------------------- text

// The font a line of text is drawn with, from the selected logical font and
// the mapping.
struct DeviceContext::TextFont {
  raster::FontEngine* engine = nullptr;
  raster::FontRequest request;
  bool found = false;            // a face matches the request
  double xScale = 1;             // surface pixels per logical unit across
  double em = 0;                 // em height in surface pixels
  double widthScale = 1;         // horizontal stretch for the font's width
  raster::FontMetrics metrics;   // at em; zero sizes without a face
};

// Where a line of text goes, in surface pixels.
struct DeviceContext::TextLayout {
  double angle = 0;              // baseline direction, radians, anticlockwise
  PointD along, up;              // unit vectors along the baseline and up from it
  std::vector<PointD> offsets;   // where each character starts, from origin
  double total = 0;              // length of the line along the baseline
  PointD origin;                 // start of the baseline, after alignment
};

bool DeviceContext::RequestFont(TextFont& font) {
  font.engine = raster::FontEngine::Get();
  const Affine T = LogicalToSurface();
  const LogFont& lf = state_.font;
  raster::FontRequest& request = font.request;
  request.family = lf.face;
  request.weight = lf.weight > 0 ? std::min(lf.weight, 1000) : 400;
  request.italic = lf.italic;
  request.charset = lf.charset;
  request.antialias = lf.quality != 3;  // 3: non-antialiased quality

  font.xScale = std::hypot(T.m11, T.m12);
  const double yScale = std::hypot(T.m21, T.m22);
  raster::FontMetrics unit;
  font.found = font.engine && font.engine->Metrics(request, 100, unit, budget_);
  // The height is the cell's when positive, the em's when negative; 0 asks
  // for the default size: 12 points on the reference device.
  const double cell = lf.height == 0 ? 16 * setup_.toDestination.Scale() * setup_.pxPerMmY / (96 / 25.4)
                                     : std::fabs(lf.height) * yScale;
  font.em = lf.height < 0 ? cell : cell * (font.found ? unit.unitsPerCell : 1);
  if (!std::isfinite(font.em)) return false;
  if (font.found) font.engine->Metrics(request, font.em, font.metrics, budget_);
  // A width stretches the glyphs so that the average character is that
  // wide.
  double& widthScale = font.widthScale;
  if (lf.width != 0 && font.found && font.metrics.averageWidth > 0)
    widthScale = std::fabs(lf.width) * font.xScale / font.metrics.averageWidth;
  if (!std::isfinite(widthScale) || widthScale <= 0) widthScale = 1;
  return true;
}

DeviceContext::TextLayout DeviceContext::LayOutText(const TextCall& call, const TextFont& font) {
  const Affine T = LogicalToSurface();
  TextLayout l;
  l.angle = state_.font.escapement * kPi / 1800;
  if (!T.AxisAligned()) l.angle += std::atan2(-T.m12, T.m11);
  const PointD u{std::cos(l.angle), -std::sin(l.angle)}, up{-std::sin(l.angle), -std::cos(l.angle)};
  l.along = u;
  l.up = up;

  // Advances along the baseline, in surface pixels: the record's own when it
  // has them (pairs of x and y when kEtoPdy is set), else the font's.
  std::vector<double> advances;
  const bool pairs = (call.options & kEtoPdy) != 0;
  if (!call.dx.empty()) {
    for (std::size_t i = 0; i < call.text.size(); ++i) {
      const std::size_t k = pairs ? 2 * i : i;
      advances.push_back(k < call.dx.size() ? call.dx[k] * font.xScale : 0);
    }
  } else if (font.found) {
    advances = font.engine->Advances(font.request, font.em, font.widthScale, call.text, budget_);
  } else {
    advances.assign(call.text.size(), 0);
  }
  for (double a : advances) {
    l.offsets.push_back(u * l.total);
    l.total += std::isfinite(a) ? a : 0;
  }

  // The reference point is the current position when the text updates it;
  // the alignment places the line's left, centre or right and its top,
  // baseline or bottom there.
  const raster::FontMetrics& m = font.metrics;
  const bool updateCp = (state_.textAlign & kTaUpdateCp) != 0;
  const PointD reference = updateCp ? state_.current : DeviceExact(call.reference);
  PointD origin = reference;
  const std::uint32_t horizontal = state_.textAlign & kTaCenter, vertical = state_.textAlign & kTaBaseline;
  if (horizontal == kTaRight) origin = origin - u * l.total;
  else if (horizontal == kTaCenter) origin = origin - u * (l.total / 2);
  if (vertical == 0) origin = origin - up * m.ascent;
  else if (vertical == kTaBottom) origin = origin + up * m.descent;
  if (updateCp) state_.current = origin + u * l.total;
  l.origin = origin;
  return l;
}

void DeviceContext::FillTextBackground(const TextCall& call, const TextFont& font, const TextLayout& l) {
  const raster::FontMetrics& m = font.metrics;
  // The record's rectangle when it asks for an opaque one, else the line's
  // cell in opaque background mode.
  Contour box;
  if (call.options & kEtoOpaque && call.rect) {
    const auto& r = *call.rect;
    box = DeviceCorners(r[0], r[1], r[2], r[3]);
  } else if (state_.bkMode == kOpaque && l.total > 0) {
    const PointD top = l.origin + l.up * m.ascent, bottom = l.origin - l.up * m.descent;
    box = {top, top + l.along * l.total, bottom + l.along * l.total, bottom};
  } else {
    return;
  }
  FillSolid(box, state_.bkColour);
}

void DeviceContext::DrawGlyphs(const TextCall& call, const TextFont& font, const TextLayout& l) {
  double cl = -1e300, ct = -1e300, cr = 1e300, cb = 1e300;
  if ((call.options & kEtoClipped) && call.rect) {
    const auto& r = *call.rect;
    const PointD a = Device({r[0], r[1]}), b = Device({r[2], r[3]});
    cl = std::min(a.x, b.x);
    cr = std::max(a.x, b.x);
    ct = std::min(a.y, b.y);
    cb = std::max(a.y, b.y);
  }
  raster::TextRun run;
  run.font = font.request;
  run.emPx = font.em;
  run.widthScale = font.widthScale;
  run.angle = l.angle;
  run.origin = l.origin;
  run.text = call.text;
  run.offsets = l.offsets;
  const Rgb colour = state_.textColour;
  font.engine->Draw(run, surface_.Width(), surface_.Height(), budget_, [&](int x, int y, int coverage) {
    if (x < cl || x >= cr || y < ct || y >= cb) return;
    canvas_.BlendPixel(x, y, colour, coverage);
  });
}

void DeviceContext::DrawDecorations(const TextFont& font, const TextLayout& l) {
  const raster::FontMetrics& m = font.metrics;
  // A band of the font's line thickness, centred below the baseline by
  // below, along the whole line.
  auto line = [&](double below) {
    const double t = m.lineThickness;
    const PointD a = l.origin - l.up * (below - t / 2), b = l.origin - l.up * (below + t / 2);
    FillSolid({a, a + l.along * l.total, b + l.along * l.total, b}, state_.textColour);
  };
  if (state_.font.underline) line(m.underlinePosition);
  if (state_.font.strikeout) line(-m.strikeoutPosition);
}

void DeviceContext::TextOut(const TextCall& call) {
  TextFont font;
  if (!RequestFont(font)) return;
  const TextLayout layout = LayOutText(call, font);
  FillTextBackground(call, font, layout);
  // Glyph indices name glyphs of the font the picture was made with, which
  // is not the face drawn here: such text is left out.
  if (!font.found || (call.options & kEtoGlyphIndex)) return;
  DrawGlyphs(call, font, layout);
  DrawDecorations(font, layout);
}

// ---------------------------------------------------------------- gradients

void DeviceContext::GradientFill(std::span<const GradientVertex> vertices, std::span<const std::uint32_t> indices,
                                 int mode) {
  const int w = surface_.Width(), h = surface_.Height();
  std::vector<PointD> at;
  for (const GradientVertex& v : vertices) at.push_back(Device(v.point));
  auto colour = [](const GradientVertex& a, const GradientVertex& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return Rgb{static_cast<std::uint8_t>(std::lround(a.r + (b.r - a.r) * t)),
               static_cast<std::uint8_t>(std::lround(a.g + (b.g - a.g) * t)),
               static_cast<std::uint8_t>(std::lround(a.b + (b.b - a.b) * t))};
  };
  if (mode == 0 || mode == 1) {
    for (std::size_t i = 0; i + 1 < indices.size(); i += 2) {
      if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size()) continue;
      const GradientVertex& va = vertices[indices[i]];
      const GradientVertex& vb = vertices[indices[i + 1]];
      const PointD a = at[indices[i]], b = at[indices[i + 1]];
      const Contour c = Corners(a.x, a.y, b.x, b.y);
      const double span = mode == 0 ? b.x - a.x : b.y - a.y;
      raster::FillContours({&c, 1}, FillRule::Alternate, w, h, budget_, [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
          const double t = span == 0 ? 0 : ((mode == 0 ? x - a.x : y - a.y) + 0.5) / span;
          canvas_.Put(x, y, colour(va, vb, t));
        }
      });
    }
    return;
  }
  if (mode != 2) return;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size()) continue;
    const GradientVertex* v[3] = {&vertices[indices[i]], &vertices[indices[i + 1]], &vertices[indices[i + 2]]};
    const PointD a = at[indices[i]], b = at[indices[i + 1]], c = at[indices[i + 2]];
    const double det = Cross(b - a, c - a);
    if (det == 0 || !std::isfinite(det)) continue;
    const Contour tri{a, b, c};
    raster::FillContours({&tri, 1}, FillRule::Alternate, w, h, budget_, [&](int y, int x0, int x1) {
      for (int x = x0; x < x1; ++x) {
        const PointD p{x - a.x, y - a.y};
        const double l1 = Cross(p, c - a) / det, l2 = Cross(b - a, p) / det, l0 = 1 - l1 - l2;
        auto mix = [&](double GradientVertex::*ch) {
          const double value = l0 * (v[0]->*ch) + l1 * (v[1]->*ch) + l2 * (v[2]->*ch);
          return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
        };
        canvas_.Put(x, y, {mix(&GradientVertex::r), mix(&GradientVertex::g), mix(&GradientVertex::b)});
      }
    });
  }
}

}  // namespace velmora::metafile
