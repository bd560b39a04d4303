#include "icons/doctor/icon_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "icons/packager/android_set.h"
#include "icons/packager/icon_shapes.h"
#include "icons/packager/macos_set.h"
#include "icons/packager/picture_pixels.h"
#include "icons/packager/web_set.h"
#include "icons/packager/resample.h"

namespace velmora {

namespace {

// The reference the small icons are measured against is the picture at its
// own size, reduced to this longer edge when larger (finer detail than this is gone
// at every icon size anyway), or, for pictures that draw themselves, drawn at
// this size.
constexpr int kReferenceEdge = 1024;
constexpr int kVectorReferenceEdge = 512;
// Proportions a stretch may change before it is an error, and the
// enlargement that is one.
constexpr double kMaxStretch = 0.10;
constexpr double kEnlargementError = 2;
// Content: alpha or a colour channel this far from the ground's.
constexpr int kAlphaStep = 64;
constexpr int kColourStep = 48;
// An icon has a ground when at least this share of its outermost pixels lie
// within those steps of their median: a colour or transparency the picture
// stands on, rather than the picture itself running over the edge.
constexpr double kMinGroundShare = 0.5;

std::string Format(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Percent(double share) { return Format(share > 0 && share < 0.01 ? "%.1f %%" : "%.0f %%", share * 100); }

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

std::string FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.r, colour.g, colour.b);
  return text;
}

bool NearGround(const std::uint8_t* p, const std::array<std::uint8_t, 4>& ground) {
  return std::abs(p[3] - ground[3]) < kAlphaStep && std::abs(p[0] - ground[0]) <= kColourStep &&
         std::abs(p[1] - ground[1]) <= kColourStep && std::abs(p[2] - ground[2]) <= kColourStep;
}

// Whether the icon stands on a ground (see kMinGroundShare).
bool HasGround(const RgbaImage& icon) {
  if (icon.width < 2 || icon.height < 2) return true;
  const std::array<std::uint8_t, 4> ground = RingMedian(icon);
  std::size_t ring = 0, near = 0;
  const auto take = [&](int x, int y) {
    ++ring;
    if (NearGround(icon.Pixel(x, y), ground)) ++near;
  };
  for (int x = 0; x < icon.width; ++x) take(x, 0), take(x, icon.height - 1);
  for (int y = 1; y < icon.height - 1; ++y) take(0, y), take(icon.width - 1, y);
  return static_cast<double>(near) >= kMinGroundShare * static_cast<double>(ring);
}

bool HasTransparency(const RgbaImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.Pixel(x, y)[3] != 255) return true;
  return false;
}

bool FullyTransparent(const RgbaImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.Pixel(x, y)[3] != 0) return false;
  return true;
}

// How a platform shows the icons of the files it matches.
struct PlatformRule {
  std::string_view what;
  bool (*matches)(std::string_view path);
  std::optional<MaskShape> shape;  // the shape it cuts the icon to
  double extent = 1;               // of the icon's edge that the shape keeps for sure
  bool groundIsContent = false;    // the whole non-transparent icon must keep inside
  bool opaqueRequired = false;
  std::string_view advice;
  // The platform asks for the square filled to its edges and cuts the
  // corners itself (Apple: home screen icons are square artwork that iOS
  // masks to its rounded shape). An icon without a ground is such artwork,
  // a photograph or a gradient running over the edge, and losing its
  // corners is what the platform means to happen; only a shape on a ground
  // is checked against the cut.
  bool fullBleed = false;
};

bool Contains(std::string_view path, std::string_view part) { return path.find(part) != std::string_view::npos; }

// The dark and tinted appearances of an icon, shown on the system's own
// ground or recoloured by it.
bool IsAppearance(std::string_view name) { return Contains(name, "dark") || Contains(name, "tinted"); }
// Icons the system recolours or shows on a ground of its own choosing: the
// appearances and the monochrome (themed) layers.
bool IsRecoloured(std::string_view name) { return IsAppearance(name) || Contains(name, "monochrome"); }

const std::array<PlatformRule, 6> kPlatformRules = {{
    {"Android adaptive icon",
     [](std::string_view p) { return Contains(p, "mipmap-") && FileName(p).starts_with("ic_launcher_foreground"); },
     MaskShape::Circle, kAdaptiveSafeDiameter, false, false,
     "launchers keep only the 66 dp circle of the 108 dp layer for sure; keep the picture's shape inside it"},
    {"Android round icon",
     [](std::string_view p) { return Contains(p, "mipmap-") && FileName(p).starts_with("ic_launcher_round"); },
     MaskShape::Circle, 1, false, false, "the launcher shows it as a circle"},
    {"web maskable icon", [](std::string_view p) { return Contains(FileName(p), "maskable"); }, MaskShape::Circle,
     kMaskableSafeDiameter, false, false, "browsers keep only the centred circle of 80 % of the edge for sure"},
    {"macOS icon", [](std::string_view p) { return p.ends_with(".icns") || IsMacIconSetFile(p); }, MaskShape::RoundedSquare,
     static_cast<double>(kMacGridBody) / kMacGridCanvas, true, false,
     "macOS shows icons as drawn: keep the shape inside the rounded square of 824 of 1024 px, on a transparent "
     "ground (--icns-shape macos draws the picture on that grid; or --padding 10 --background none, with a rounded "
     "picture)"},
    {"iOS app icon",
     [](std::string_view p) {
       return Contains(p, "AppIcon.appiconset/") && p.ends_with(".png") && !IsAppearance(FileName(p)) &&
              !IsMacIconSetFile(p);
     },
     MaskShape::Squircle, 1, false, true, "iOS cuts the corners to its rounded shape", true},
    {"iOS home screen icon",
     [](std::string_view p) { return FileName(p).starts_with("apple-touch-icon") && p.ends_with(".png"); },
     MaskShape::Squircle, 1, false, true,
     "iOS cuts the corners to its rounded shape: keep the shape off them (--padding)", true},
}};

// The total variation of the picture composited over middle grey: the sum
// of the differences between neighbouring pixels, over the three colour
// channels (an edge between two colours of the same lightness counts), per
// pixel of edge length, so a sharp shape scores the same at every size.
double TotalVariation(const RgbaImage& image) {
  if (image.width < 1 || image.height < 1) return 0;
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  std::vector<double> previous(stride), row(stride);
  double total = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      const double a = p[3] / 255.0;
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t i = static_cast<std::size_t>(x) * 3 + c;
        row[i] = (a * p[c] + (1 - a) * 128) / 255.0;
        if (x > 0) total += std::fabs(row[i] - row[i - 3]);
        if (y > 0) total += std::fabs(row[i] - previous[i]);
      }
    }
    std::swap(row, previous);
  }
  return total / 3 / ((image.width + image.height) / 2.0);
}

}  // namespace

std::string_view SeverityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

double DetailKept(const RgbaImage& reference, const RgbaImage& small) {
  const double whole = TotalVariation(reference);
  if (whole <= 0) return 1;
  return TotalVariation(small) / whole;
}

double ContentOutside(const RgbaImage& icon, MaskShape shape, double extent, bool groundIsContent) {
  if (icon.width < 1 || icon.height < 1) return 0;
  const std::array<std::uint8_t, 4> ground = RingMedian(icon);
  const bool transparentGround = groundIsContent || ground[3] < kAlphaStep;
  std::size_t outside = 0;
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const std::uint8_t* p = icon.Pixel(x, y);
      bool content;
      if (transparentGround) {
        // More than half covered, as the shape's own test asks of a pixel,
        // so an icon already cut to the shape has nothing outside it.
        content = p[3] >= kShapeAlpha;
      } else {
        content = p[3] + kAlphaStep <= ground[3] ||
                  (p[3] >= kAlphaStep && (std::abs(p[0] - ground[0]) > kColourStep ||
                                          std::abs(p[1] - ground[1]) > kColourStep ||
                                          std::abs(p[2] - ground[2]) > kColourStep));
      }
      if (content && MaskCoverage(shape, extent, icon.width, icon.height, x, y) < 0.5) ++outside;
    }
  return static_cast<double>(outside) / (static_cast<double>(icon.width) * icon.height);
}

std::vector<Finding> CheckIcons(const TGraphic* picture, const std::string& pictureName, IconRenderer& renderer,
                                std::string_view filterName, std::span<const ShownIcon> icons) {
  std::vector<Finding> findings;
  const auto report = [&](Severity severity, const std::string& subject, const std::string& text) {
    findings.push_back({severity, subject + ": " + text});
  };

  // The picture itself: its pixels, or a drawing for pictures that draw
  // themselves at every size (those are never enlarged).
  std::optional<RgbaImage> own = picture != nullptr ? OwnPixels(*picture) : std::nullopt;
  RgbaImage reference;
  if (own) {
    const int longer = std::max(own->width, own->height);
    if (longer > kReferenceEdge) {
      const auto reduced = [longer](int edge) {
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(edge) * kReferenceEdge / longer)));
      };
      reference = Resample(*own, reduced(own->width), reduced(own->height), ResampleFilter::Box);
    } else {
      reference = *own;
    }
  } else {
    reference = picture != nullptr ? DrawWithAlpha(*picture, kVectorReferenceEdge, kVectorReferenceEdge)
                                   : renderer.Picture(kVectorReferenceEdge);
  }
  if (reference.width < 1 || reference.height < 1 || FullyTransparent(reference)) {
    report(Severity::Error, pictureName, "the picture is empty or fully transparent: every icon would be blank");
    return findings;
  }
  const bool pictureHasTransparency = HasTransparency(reference);

  // The size an icon draws the picture at is at most its shorter edge (a
  // wide tile places the square picture inside a wider canvas).
  const auto drawnEdge = [](const ShownIcon& icon) { return std::min(icon.image.width, icon.image.height); };
  const ShownIcon* largest = nullptr;
  const ShownIcon* smallest = nullptr;
  for (const ShownIcon& icon : icons) {
    if (largest == nullptr || drawnEdge(icon) > drawnEdge(*largest)) largest = &icon;
    if (smallest == nullptr || drawnEdge(icon) < drawnEdge(*smallest)) smallest = &icon;
  }

  // Size and proportions.
  const int width = picture != nullptr ? picture->Width() : 0;
  const int height = picture != nullptr ? picture->Height() : 0;
  if (own && largest != nullptr && width > 0 && height > 0) {
    const int asked = drawnEdge(*largest);
    const double enlargement = static_cast<double>(asked) / std::min(width, height);
    if (enlargement > 1)
      report(enlargement >= kEnlargementError ? Severity::Error : Severity::Warning, pictureName,
             "the picture is " + Size(width, height) + " but the run writes icons up to " + Size(asked, asked) +
                 " (" + largest->path + "): they are enlarged " + Format("%.3gx", enlargement) + " and look " +
                 (filterName == "nearest" ? "blocky" : "blurred") + "; give a picture of at least " +
                 std::to_string(asked) + " px");
  }
  if (width > 0 && height > 0 && width != height) {
    const double stretch = 1 - static_cast<double>(std::min(width, height)) / std::max(width, height);
    report(stretch > kMaxStretch ? Severity::Error : Severity::Warning, pictureName,
           "the picture is " + Size(width, height) + ", not square: every icon stretches it to a square, " +
               (width > height ? "narrowing it" : "flattening it") + " by " + Percent(stretch) +
               "; crop or pad it to a square first");
  }

  // Detail at the smallest size, drawn with the run's filter.
  if (smallest != nullptr) {
    const int edge = drawnEdge(*smallest);
    const int middle = std::min(kDetailScale * edge, std::max(reference.width, reference.height));
    if (middle >= 2 * edge) {
      const double kept =
          DetailKept(Resample(reference, middle, middle, ResampleFilter::Box), renderer.Picture(edge));
      if (kept < kMinDetailKept)
        report(Severity::Warning, pictureName,
               "detail is lost at " + Size(edge, edge) + ": with the " + std::string(filterName) + " filter the " +
                   std::to_string(edge) + " px icon keeps " + Percent(kept) +
                   " of the edge contrast the picture has at " + std::to_string(middle) +
                   " px, so thin lines and small text fade; draw a simpler picture "
                   "for the small sizes");
    }
  }

  // Platforms that cut icons to a shape or require them opaque: each rule is
  // checked on the largest icon it matches.
  for (const PlatformRule& rule : kPlatformRules) {
    const ShownIcon* match = nullptr;
    bool transparentFile = false;
    std::string transparentPath;
    for (const ShownIcon& icon : icons) {
      if (!rule.matches(icon.path)) continue;
      if (match == nullptr || icon.image.width > match->image.width) match = &icon;
      if (rule.opaqueRequired && !transparentFile && HasTransparency(icon.image)) {
        transparentFile = true;
        transparentPath = icon.path;
      }
    }
    if (match == nullptr) continue;
    if (rule.shape && !(rule.fullBleed && !HasGround(match->image))) {
      const double outside = ContentOutside(match->image, *rule.shape, rule.extent, rule.groundIsContent);
      if (outside > kMaxContentOutside)
        report(Severity::Warning, match->path,
               std::string(rule.what) + ": content reaches outside the area the platform keeps (" + Percent(outside) +
                   " of the icon is cut off); " + std::string(rule.advice));
    }
    if (transparentFile) {
      report(Severity::Error, transparentPath,
             std::string(rule.what) + " with transparent pixels: the store refuses it; it must be opaque");
    } else if (rule.opaqueRequired && pictureHasTransparency) {
      const std::array<std::uint8_t, 4> ground = RingMedian(match->image);
      report(Severity::Warning, match->path,
             std::string(rule.what) + " must be opaque, so the picture's transparent parts show " +
                 Hex({ground[0], ground[1], ground[2]}) + " there; choose the colour with --background");
    }
  }

  // The largest icon with transparency, on a light and a dark ground.
  const ShownIcon* seeThrough = nullptr;
  for (const ShownIcon& icon : icons)
    if ((seeThrough == nullptr || icon.image.width > seeThrough->image.width) && !IsRecoloured(FileName(icon.path)) &&
        HasTransparency(icon.image))
      seeThrough = &icon;
  if (seeThrough != nullptr) {
    for (const bool light : {true, false}) {
      const Rgb ground = light ? kLightGround : kDarkGround;
      const double share = ReadableShare(seeThrough->image, ground);
      if (share < kMinReadableShare)
        report(Severity::Warning, seeThrough->path,
               std::string(light ? "too light to read on light grounds" : "too dark to read on dark grounds") +
                   ": only " + Percent(share) + " of the icon's shape stands out 3:1 against " + Hex(ground) +
                   "; add an outline or a contrasting background (--background)");
    }
  }
  return findings;
}

}  // namespace velmora
