// Geometry for the vector renderer: points, affine transforms and the
// flattening of curves into polylines. Coordinates are device pixels as
// doubles; pixel (x, y) is sampled at the integer point (x, y).
#pragma once

#include <cmath>
#include <vector>

namespace velmora::raster {

struct PointD {
  double x = 0, y = 0;
  friend bool operator==(const PointD&, const PointD&) = default;
};

inline PointD operator+(PointD a, PointD b) { return {a.x + b.x, a.y + b.y}; }
inline PointD operator-(PointD a, PointD b) { return {a.x - b.x, a.y - b.y}; }
inline PointD operator*(PointD a, double k) { return {a.x * k, a.y * k}; }
inline bool IsFinite(PointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy: the layout of
// the metafile transform records.
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  PointD Apply(PointD p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
  // The linear part only (for vectors such as widths and advances).
  PointD ApplyVector(PointD v) const { return {v.x * m11 + v.y * m21, v.x * m12 + v.y * m22}; }
  double Determinant() const { return m11 * m22 - m12 * m21; }
  bool AxisAligned() const { return m12 == 0 && m21 == 0; }
  bool Finite() const {
    return std::isfinite(m11) && std::isfinite(m12) && std::isfinite(m21) && std::isfinite(m22) &&
           std::isfinite(dx) && std::isfinite(dy);
  }
  // The mean scale of lengths: the square root of the area factor.
  double Scale() const { return std::sqrt(std::fabs(Determinant())); }
};

// first, then second: (second o first)(p) = second(first(p)).
Affine Then(const Affine& first, const Affine& second);

// The inverse, or nothing useful (identity) when the transform is singular.
bool Invert(const Affine& a, Affine& inverse);

// A polyline in device space; closed figures join their last point to the
// first.
using Contour = std::vector<PointD>;

// Appends the points of a cubic Bezier curve from p0 to p3 (p0 itself not
// appended). The segment count grows with the curve's bend and is capped, so
// a curve costs at most kMaxCurveSegments points.
inline constexpr int kMaxCurveSegments = 256;
void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, Contour& out);

// An ellipse given by its centre and two conjugate half-axes a and b: the
// point at parameter t is centre + a cos t + b sin t. Appends the points from
// parameter t0 to t1 (either direction), both ends included.
struct EllipseShape {
  PointD centre, a, b;
  PointD At(double t) const { return centre + a * std::cos(t) + b * std::sin(t); }
  // Parameter of the ray from the centre through p (for arc ends).
  double ParameterOf(PointD p) const;
  // Segments for a full turn: enough for a sagitta below 0.05 pixel,
  // capped at kMaxEllipseSegments.
  int SegmentsPerTurn() const;
};
inline constexpr int kMaxEllipseSegments = 1024;
void FlattenArc(const EllipseShape& e, double t0, double t1, Contour& out);

}  // namespace velmora::raster
