#include "icons/packager/web_set.h"

#include <array>

#include "icons/packager/android_set.h"
#include "icons/packager/desktop_icons.h"
#include "icons/packager/icon_shapes.h"
#include "icons/packager/json_text.h"
#include "icons/packager/png_rgba_writer.h"

namespace velmora {

namespace {

constexpr std::array<int, 3> kFaviconSizes = {16, 32, 48};
// The PNG favicons, largest first as head.html lists them: 16 and 32 for tabs
// and bookmarks at 1x and 2x, 96 for the larger places a site's icon is
// shown in (Google Search's favicon guidelines recommend more than 48 x 48
// px; 96 is 48 at 2x).
constexpr std::array<int, 3> kFaviconPngSizes = {kLargeFaviconPng, 32, 16};
constexpr int kTouchIcon = 180;
constexpr int kLargeIcon = 512;

struct ManifestIcon {
  const char* file;
  int pixels;
  const char* purpose;
};

constexpr ManifestIcon kManifestIcons[] = {
    {"icon-192.png", 192, "any"},
    {"icon-512.png", kLargeIcon, "any"},
    {"icon-maskable-512.png", kLargeIcon, "maskable"},
    {"icon-monochrome-512.png", kLargeIcon, "monochrome"},
};

}  // namespace

std::string FaviconPngName(int n) { return "favicon-" + SizeText(n) + ".png"; }

std::string FaviconPngLink(int n, std::string_view hrefPrefix) {
  return "<link rel=\"icon\" type=\"image/png\" sizes=\"" + SizeText(n) + "\" href=\"" + std::string(hrefPrefix) +
         FaviconPngName(n) + "\">";
}

std::string FaviconSvgLink(std::string_view hrefPrefix) {
  return "<link rel=\"icon\" type=\"image/svg+xml\" href=\"" + std::string(hrefPrefix) + std::string(kFaviconSvg) + "\">";
}

std::string SizeText(int n) {
  std::string text = std::to_string(n);
  text += 'x';
  text += std::to_string(n);
  return text;
}

int MaskablePictureEdge(int n, double paddingPercent) {
  return PaddedEdge(SafeCircleEdge(n, kMaskableSafeDiameter), paddingPercent);
}

std::vector<WebManifestIcon> WebManifestIcons(std::string_view srcPrefix) {
  std::vector<WebManifestIcon> icons;
  for (const ManifestIcon& icon : kManifestIcons)
    icons.push_back({std::string(srcPrefix) + icon.file, SizeText(icon.pixels), icon.purpose});
  return icons;
}

Json WebManifestIconsJson(const std::vector<WebManifestIcon>& icons) {
  std::vector<Json> items;
  for (const WebManifestIcon& icon : icons) {
    std::vector<JsonMember> members = {{"src", Json::String(icon.src)},
                                                         {"sizes", Json::String(icon.sizes)},
                                                         {"type", Json::String("image/png")}};
    if (!icon.purpose.empty()) members.push_back({"purpose", Json::String(icon.purpose)});
    items.push_back(Json::Object(std::move(members)));
  }
  return Json::Array(std::move(items));
}

std::string WebManifestJson() {
  return WriteJson(Json::Object({{"icons", WebManifestIconsJson(WebManifestIcons(""))}}));
}

std::string WebHeadHtml(bool svgFavicon) {
  std::string html = "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"";
  for (const int n : kFaviconSizes) {
    if (n != kFaviconSizes.front()) html += ' ';
    html += SizeText(n);
  }
  html += "\">\n";
  if (svgFavicon) html += FaviconSvgLink("/") + "\n";
  for (const int n : kFaviconPngSizes) html += FaviconPngLink(n, "/") + "\n";
  html += "<link rel=\"apple-touch-icon\" sizes=\"180x180\" href=\"/apple-touch-icon.png\">\n";
  html += "<link rel=\"manifest\" href=\"/manifest.webmanifest\">\n";
  return html;
}

PlannedFile PlanMaskableIcon(IconRenderer& renderer, const std::string& path, int n, const IconStyle& style) {
  const double padding = style.paddingPercent;
  const Rgb opaque = style.background.value_or(kWhite);
  return {path, [&renderer, padding, opaque, n] {
            return EncodeIconPng(renderer.Place(n, MaskablePictureEdge(n, padding), opaque), renderer.Png());
          }, IconPixels(n)};
}

std::vector<PlannedFile> PlanWebSet(IconRenderer& renderer, const std::string& folder, const IconStyle& style,
                                    std::span<const std::uint8_t> faviconSvg, IconRenderer* monochrome) {
  IconRenderer& shape = monochrome != nullptr ? *monochrome : renderer;
  const double padding = style.paddingPercent;
  const std::optional<Rgb> background = style.background;
  const Rgb opaque = background.value_or(kWhite);
  std::vector<PlannedFile> files;
  files.push_back(PlanIco(renderer, JoinPath(folder, "favicon.ico"), kFaviconSizes, style));
  if (!faviconSvg.empty()) files.push_back(PlanCopy(JoinPath(folder, std::string(kFaviconSvg)), faviconSvg));
  for (const int n : kFaviconPngSizes)
    files.push_back({JoinPath(folder, FaviconPngName(n)),
                     [&renderer, padding, background, n] { return renderer.IconPng(n, padding, background); },
                     IconPixels(n)});
  files.push_back({JoinPath(folder, "apple-touch-icon.png"),
                   [&renderer, padding, opaque] { return renderer.IconPng(kTouchIcon, padding, opaque); },
                   IconPixels(kTouchIcon)});
  for (const ManifestIcon& icon : kManifestIcons) {
    const std::string path = JoinPath(folder, icon.file);
    const int n = icon.pixels;
    const std::string_view purpose = icon.purpose;
    if (purpose == "any") {
      files.push_back({path, [&renderer, padding, background, n] { return renderer.IconPng(n, padding, background); },
                       IconPixels(n)});
    } else if (purpose == "maskable") {
      files.push_back(PlanMaskableIcon(renderer, path, n, style));
    } else {
      files.push_back({path, [&shape, padding, n] {
                         const int box = PaddedEdge(n, padding);
                         const bool opaquePicture = IsOpaque(shape.Picture(box));
                         return EncodePngWithAlpha(MonochromeLayer(shape.Place(n, box, std::nullopt), opaquePicture),
                                                   shape.Png());
                       }, IconPixels(n)});
    }
  }
  files.push_back({JoinPath(folder, "manifest.webmanifest"), [] { return TextBytes(WebManifestJson()); }});
  const bool svgFavicon = !faviconSvg.empty();
  files.push_back({JoinPath(folder, "head.html"), [svgFavicon] { return TextBytes(WebHeadHtml(svgFavicon)); }});
  return files;
}

}  // namespace velmora
