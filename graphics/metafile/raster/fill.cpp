#include "graphics/metafile/raster/fill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace velmora::raster {

namespace {

struct Edge {
  double xTop, yTop, dxdy;
  int yFirst, yLast;  // rows sampled, inside the area
  int dir;            // +1 going down, -1 going up
};

// ceil(v) limited to [lo, hi], safe for any finite v.
int CeilClamped(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (!(v < hi)) return hi;
  return static_cast<int>(std::ceil(v));
}

double SignedArea(const Contour& c) {
  double s = 0;
  for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) s += (c[j].x - c[i].x) * (c[j].y + c[i].y);
  return s / 2;
}

// Hands a piece on with a positive orientation, so that the union of all
// pieces is what the winding rule fills.
void Oriented(Contour c, const PieceSink& sink) {
  if (c.size() < 3) return;
  if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
  sink(c);
}

// A round end or join: a polygon within a quarter pixel of the circle. A
// stroke draws many circles of one radius, so the last radius's points are
// kept and only moved.
Contour Circle(PointD centre, double r) {
  thread_local double lastRadius = -1;
  thread_local Contour unit;
  if (r != lastRadius) {
    int n = 8;
    if (r > 0.5) {
      const double step = 2 * std::acos(std::max(-1.0, 1 - 0.25 / r));
      n = static_cast<int>(std::clamp(std::ceil(2 * 3.14159265358979323846 / step), 8.0, 256.0));
    }
    const EllipseShape e{{0, 0}, {r, 0}, {0, r}};
    unit.clear();
    for (int i = 0; i < n; ++i) unit.push_back(e.At(2 * 3.14159265358979323846 * i / n));
    lastRadius = r;
  }
  Contour c;
  c.reserve(unit.size());
  for (const PointD& p : unit) c.push_back(centre + p);
  return c;
}

// Sorting n items costs about n log n steps.
std::uint64_t SortCost(std::size_t n) {
  return static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(std::bit_width(n) + 1);
}

}  // namespace

void FillContours(std::span<const Contour> contours, FillRule rule, PixelBox box, WorkBudget& budget,
                  const SpanSink& sink) {
  // Each call costs its set-up (a few allocations) as well as its edges
  // and rows.
  if (box.Empty() || !budget.Spend(64)) return;
  std::vector<Edge> edges;
  for (const Contour& c : contours) {
    if (c.size() < 2) continue;
    if (!std::all_of(c.begin(), c.end(), IsFinite)) continue;
    if (!budget.Spend(c.size())) return;
    for (std::size_t i = 0; i < c.size(); ++i) {
      PointD p = c[i], q = c[(i + 1) % c.size()];
      if (p.y == q.y) continue;
      // An edge wholly right of the box changes nothing inside it.
      if (p.x >= box.x1 && q.x >= box.x1) continue;
      int dir = 1;
      if (p.y > q.y) {
        std::swap(p, q);
        dir = -1;
      }
      // Rows y with p.y <= y < q.y.
      const int yFirst = CeilClamped(p.y, box.y0, box.y1);
      const int yLast = CeilClamped(q.y, box.y0, box.y1) - 1;
      if (yFirst > yLast) continue;
      // A slope too steep for a double (points far apart across, a hair
      // apart down) is taken as vertical, so that every crossing is a
      // number the sort can order.
      double slope = (q.x - p.x) / (q.y - p.y);
      if (!std::isfinite(slope)) slope = 0;
      edges.push_back({p.x, p.y, slope, yFirst, yLast, dir});
    }
  }
  if (edges.empty() || !budget.Spend(SortCost(edges.size()))) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yFirst < b.yFirst; });

  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> crossings;
  std::size_t next = 0;
  for (int y = edges.front().yFirst; y < box.y1; ++y) {
    while (next < edges.size() && edges[next].yFirst == y) active.push_back(&edges[next++]);
    std::erase_if(active, [y](const Edge* e) { return e->yLast < y; });
    if (active.empty()) {
      if (next == edges.size()) break;
      y = edges[next].yFirst - 1;
      continue;
    }
    if (!budget.Spend(SortCost(active.size()) + 1)) return;
    crossings.clear();
    for (const Edge* e : active) crossings.emplace_back(e->xTop + (y - e->yTop) * e->dxdy, e->dir);
    std::sort(crossings.begin(), crossings.end());
    auto inside = [rule](int w) { return rule == FillRule::Alternate ? (w & 1) != 0 : w != 0; };
    auto emit = [&](double from, double to) {
      const int x0 = CeilClamped(from, box.x0, box.x1), x1 = CeilClamped(to, box.x0, box.x1);
      if (x1 <= x0) return true;
      if (!budget.Spend(static_cast<std::uint64_t>(x1 - x0))) return false;
      sink(y, x0, x1);
      return true;
    };
    int winding = 0;
    double start = 0;
    for (const auto& [x, dir] : crossings) {
      const bool before = inside(winding);
      winding += dir;
      if (!before && inside(winding)) start = x;
      else if (before && !inside(winding) && !emit(start, x)) return;
    }
    // Still inside after the last crossing: the closing edges lie right of
    // the box and were left out.
    if (inside(winding) && !emit(start, box.x1)) return;
  }
}

bool LineStyle::On() {
  if (pattern.empty()) return true;
  const std::uint64_t period = std::accumulate(pattern.begin(), pattern.end(), std::uint64_t{0});
  if (period == 0) return true;
  std::uint64_t at = phase % period;
  ++phase;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto len = static_cast<std::uint64_t>(pattern[i]);
    if (at < len) return (i & 1) == 0;
    at -= len;
  }
  return true;
}

void LineStyle::Skip(std::uint64_t pixels) { phase += pixels; }

void DrawSegment(PointD a, PointD b, bool includeLast, int width, int height, LineStyle& style, WorkBudget& budget,
                 const PixelSink& sink) {
  if (!IsFinite(a) || !IsFinite(b) || width <= 0 || height <= 0) return;
  a = {std::round(a.x), std::round(a.y)};
  b = {std::round(b.x), std::round(b.y)};
  // Liang-Barsky clip to a box a little larger than the area, so that the
  // pixels inside keep their places and the loop below is short.
  const double lo[2] = {-2, -2}, hi[2] = {width + 1.0, height + 1.0};
  const double p0[2] = {a.x, a.y}, d[2] = {b.x - a.x, b.y - a.y};
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (p0[k] < lo[k] || p0[k] > hi[k]) return;
      continue;
    }
    double ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return;
  }
  const bool endClipped = t1 < 1;
  PointD ca = a, cb = b;
  if (t0 > 0) ca = {std::round(a.x + t0 * d[0]), std::round(a.y + t0 * d[1])};
  if (endClipped) cb = {std::round(a.x + t1 * d[0]), std::round(a.y + t1 * d[1])};
  const bool xMajor = std::fabs(d[0]) >= std::fabs(d[1]);
  if (t0 > 0 && !style.pattern.empty()) {
    const double skipped = std::fabs(xMajor ? ca.x - a.x : ca.y - a.y);
    const double period = std::accumulate(style.pattern.begin(), style.pattern.end(), 0.0);
    style.Skip(static_cast<std::uint64_t>(std::fmod(skipped, period)));
  }
  const auto x0 = static_cast<std::int64_t>(ca.x), y0 = static_cast<std::int64_t>(ca.y);
  const auto dx = static_cast<std::int64_t>(cb.x) - x0, dy = static_cast<std::int64_t>(cb.y) - y0;
  const std::int64_t major = std::max(std::llabs(dx), std::llabs(dy));
  const std::int64_t count = major + (includeLast && !endClipped ? 1 : 0);
  if (count <= 0 || !budget.Spend(static_cast<std::uint64_t>(count))) return;
  // Minor coordinate of step i: the major slope rounded half up, in integers.
  auto floorDiv = [](std::int64_t n, std::int64_t m) { return n >= 0 ? n / m : -((-n + m - 1) / m); };
  for (std::int64_t i = 0; i < count; ++i) {
    std::int64_t x, y;
    if (major == 0) {
      x = x0;
      y = y0;
    } else if (xMajor) {
      x = x0 + (dx > 0 ? i : -i);
      y = y0 + floorDiv(2 * i * dy + major, 2 * major);
    } else {
      y = y0 + (dy > 0 ? i : -i);
      x = x0 + floorDiv(2 * i * dx + major, 2 * major);
    }
    const bool on = style.On();
    if (x >= 0 && y >= 0 && x < width && y < height) sink(static_cast<int>(x), static_cast<int>(y), on);
  }
}

void StrokeOutline(const Contour& input, bool closed, const WidePen& pen, WorkBudget& budget, const PieceSink& sink) {
  Contour line;
  for (const PointD& p : input) {
    if (!IsFinite(p)) return;
    if (line.empty() || !(line.back() == p)) line.push_back(p);
  }
  if (closed && line.size() > 1 && line.front() == line.back()) line.pop_back();
  const double r = pen.width / 2;
  if (line.empty() || !(r > 0) || !budget.Spend(line.size())) return;
  if (line.size() == 1) {
    if (pen.cap == LineCap::Round) Oriented(Circle(line[0], r), sink);
    if (pen.cap == LineCap::Square) {
      const PointD p = line[0];
      Oriented({{p.x - r, p.y - r}, {p.x + r, p.y - r}, {p.x + r, p.y + r}, {p.x - r, p.y + r}}, sink);
    }
    return;
  }
  const std::size_t segments = closed ? line.size() : line.size() - 1;
  auto direction = [&](std::size_t i) {
    const PointD v = line[(i + 1) % line.size()] - line[i];
    const double len = std::hypot(v.x, v.y);
    return PointD{v.x / len, v.y / len};
  };
  for (std::size_t i = 0; i < segments; ++i) {
    PointD p = line[i], q = line[(i + 1) % line.size()];
    const PointD d = direction(i), n{-d.y * r, d.x * r};
    if (!closed && pen.cap == LineCap::Square) {
      if (i == 0) p = p - d * r;
      if (i + 1 == segments) q = q + d * r;
    }
    Oriented({p + n, q + n, q - n, p - n}, sink);
  }
  // Joins at the inner points (every point of a closed figure).
  const std::size_t firstJoin = closed ? 0 : 1, lastJoin = closed ? line.size() : line.size() - 1;
  for (std::size_t k = firstJoin; k < lastJoin; ++k) {
    const PointD v = line[k];
    if (pen.join == LineJoin::Round) {
      Oriented(Circle(v, r), sink);
      continue;
    }
    const PointD d1 = direction((k + line.size() - 1) % line.size()), d2 = direction(k);
    const double cross = d1.x * d2.y - d1.y * d2.x;
    const double side = cross > 0 ? -1 : 1;  // the outer side of the turn
    const PointD n1{-d1.y * r * side, d1.x * r * side}, n2{-d2.y * r * side, d2.x * r * side};
    const PointD a = v + n1, b = v + n2;
    bool mitred = false;
    if (pen.join == LineJoin::Miter && std::fabs(cross) > 1e-9) {
      // Intersection of the two outer edges: a + d1 s = b + d2 u.
      const PointD ab = b - a;
      const double s = (ab.x * d2.y - ab.y * d2.x) / cross;
      const PointD m = a + d1 * s;
      const PointD vm = m - v;
      if (std::hypot(vm.x, vm.y) <= pen.miterLimit * r) {
        Oriented({v, a, m, b}, sink);
        mitred = true;
      }
    }
    if (!mitred) Oriented({v, a, b}, sink);
  }
  if (!closed && pen.cap == LineCap::Round) {
    Oriented(Circle(line.front(), r), sink);
    Oriented(Circle(line.back(), r), sink);
  }
}

std::vector<Contour> DashPolyline(const Contour& input, bool closed, std::span<const double> pattern,
                                  WorkBudget& budget) {
  Contour line = input;
  if (closed && !line.empty()) line.push_back(line.front());
  double period = 0;
  for (double v : pattern) period += std::max(v, 0.0);
  double total = 0;
  for (std::size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  // A pattern too fine for the line's length (more than a million dashes)
  // is drawn solid rather than cut into an unbounded number of pieces.
  if (pattern.empty() || !(period > 0) || !std::isfinite(total) || total / period > 1e6) return {line};
  if (!budget.Spend(static_cast<std::uint64_t>(total / period * pattern.size()) + line.size())) return {};

  std::vector<Contour> dashes;
  std::size_t index = 0;
  double left = std::max(pattern[0], 0.0);
  bool on = true;
  Contour current;
  if (!line.empty()) current.push_back(line[0]);
  for (std::size_t i = 1; i < line.size(); ++i) {
    PointD a = line[i - 1];
    const PointD b = line[i];
    double segment = std::hypot(b.x - a.x, b.y - a.y);
    while (segment > left) {
      const PointD cut = a + (b - a) * (left / segment);
      if (on) {
        current.push_back(cut);
        dashes.push_back(std::move(current));
      }
      current = {cut};
      segment -= left;
      a = cut;
      on = !on;
      index = (index + 1) % pattern.size();
      left = std::max(pattern[index], 0.0);
    }
    left -= segment;
    if (on) current.push_back(b);
    else current = {b};
  }
  if (on && current.size() > 1) dashes.push_back(std::move(current));
  return dashes;
}

}  // namespace velmora::raster
