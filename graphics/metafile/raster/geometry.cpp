#include "graphics/metafile/raster/geometry.h"

#include <algorithm>
#include <numbers>

namespace velmora::raster {

Affine Then(const Affine& f, const Affine& s) {
  Affine r;
  r.m11 = f.m11 * s.m11 + f.m12 * s.m21;
  r.m12 = f.m11 * s.m12 + f.m12 * s.m22;
  r.m21 = f.m21 * s.m11 + f.m22 * s.m21;
  r.m22 = f.m21 * s.m12 + f.m22 * s.m22;
  r.dx = f.dx * s.m11 + f.dy * s.m21 + s.dx;
  r.dy = f.dx * s.m12 + f.dy * s.m22 + s.dy;
  return r;
}

bool Invert(const Affine& a, Affine& inv) {
  const double det = a.Determinant();
  if (det == 0 || !std::isfinite(det)) return false;
  inv.m11 = a.m22 / det;
  inv.m12 = -a.m12 / det;
  inv.m21 = -a.m21 / det;
  inv.m22 = a.m11 / det;
  inv.dx = -(a.dx * inv.m11 + a.dy * inv.m21);
  inv.dy = -(a.dx * inv.m12 + a.dy * inv.m22);
  return inv.Finite();
}

void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, Contour& out) {
  // The largest second difference of the control polygon bounds the
  // distance between the curve and its chords: with n segments the error
  // is at most 3/4 * dd / n^2, kept near a twentieth of a pixel.
  const PointD d1 = p0 - p1 * 2 + p2, d2 = p1 - p2 * 2 + p3;
  const double dd = std::max(std::hypot(d1.x, d1.y), std::hypot(d2.x, d2.y));
  double want = std::ceil(std::sqrt(15.0 * dd));
  if (!std::isfinite(want)) want = kMaxCurveSegments;
  const int n = static_cast<int>(std::clamp(want, 1.0, static_cast<double>(kMaxCurveSegments)));
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    out.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
  }
}

double EllipseShape::ParameterOf(PointD p) const {
  // Solve d = a u + b v for (u, v); the parameter is the angle of (u, v).
  const PointD d = p - centre;
  const double det = a.x * b.y - a.y * b.x;
  if (det == 0 || !std::isfinite(det)) return 0;
  const double u = (d.x * b.y - d.y * b.x) / det;
  const double v = (a.x * d.y - a.y * d.x) / det;
  if (u == 0 && v == 0) return 0;
  return std::atan2(v, u);
}

int EllipseShape::SegmentsPerTurn() const {
  const double r = std::max(std::hypot(a.x, a.y), std::hypot(b.x, b.y));
  if (!(r > 0.5)) return 4;
  if (!std::isfinite(r)) return kMaxEllipseSegments;
  // Sagitta r (1 - cos(step / 2)) kept below a twentieth of a pixel: an
  // aliased outline then shows no facets.
  const double step = 2 * std::acos(std::max(-1.0, 1 - 0.05 / r));
  const double n = std::ceil(2 * std::numbers::pi / step);
  return static_cast<int>(std::clamp(n, 8.0, static_cast<double>(kMaxEllipseSegments)));
}

void FlattenArc(const EllipseShape& e, double t0, double t1, Contour& out) {
  const double sweep = t1 - t0;
  const int perTurn = e.SegmentsPerTurn();
  double want = std::ceil(std::fabs(sweep) / (2 * std::numbers::pi) * perTurn);
  if (!std::isfinite(want)) want = perTurn;
  const int n = static_cast<int>(std::clamp(want, 1.0, static_cast<double>(kMaxEllipseSegments)));
  for (int i = 0; i <= n; ++i) out.push_back(e.At(t0 + sweep * i / n));
}

}  // namespace velmora::raster
