// The icons of a web site or web app in one folder:
//
//   favicon.ico                  16, 32 and 48 px
//   favicon.svg                  the master drawing, when it is one (with a
//                                dark drawing both, by prefers-color-scheme)
//   favicon-16x16.png, favicon-32x32.png, favicon-96x96.png
//   apple-touch-icon.png         180 px, opaque (iOS fills transparency black)
//   icon-192.png, icon-512.png   the manifest's icons of purpose "any"
//   icon-maskable-512.png        purpose "maskable": opaque, the picture
//                                inside the centred circle of 80 % of the
//                                edge, which every mask shape keeps
//   icon-monochrome-512.png      purpose "monochrome": white, the shape in
//                                the alpha channel (browsers use only alpha)
//   manifest.webmanifest         the "icons" member naming the four above
//   head.html                    the <link> tags for a page's <head>
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icons/packager/icon_renderer.h"
#include "icons/packager/json_text.h"
#include "icons/packager/output_files.h"

namespace velmora {

// The share of the edge that a maskable icon's safe circle spans (the web
// app manifest's "maskable" purpose: the centred circle of 40 % of the edge
// as radius is what every mask keeps). The writer places the picture inside
// it and the doctor checks against it.
inline constexpr double kMaskableSafeDiameter = 0.8;

// The drawing's file name in the set.
inline constexpr std::string_view kFaviconSvg = "favicon.svg";

// The largest PNG favicon of the set (favicon-96x96.png).
inline constexpr int kLargeFaviconPng = 96;

// "favicon-NxN.png", and the <link> tags of a PNG favicon and of
// favicon.svg, their hrefs starting with the prefix ("/" for a site's root).
std::string FaviconPngName(int n);
std::string FaviconPngLink(int n, std::string_view hrefPrefix);
std::string FaviconSvgLink(std::string_view hrefPrefix);

// The edge of the picture on a maskable icon of n pixels: the square inside
// the safe circle, less the padding.
int MaskablePictureEdge(int n, double paddingPercent);

// A maskable icon of n x n pixels: opaque (over white when the style has no
// background), the picture inside the safe circle.
PlannedFile PlanMaskableIcon(IconRenderer& renderer, const std::string& path, int n, const IconStyle& style);

// "NxN": an edge length as a manifest's "sizes" and file names write it.
std::string SizeText(int n);

// An entry of a web app manifest's "icons": the file (relative to the
// manifest), "NxN", and the purpose (none: the member is left out, which
// means "any").
struct WebManifestIcon {
  std::string src;
  std::string sizes;
  std::string purpose;
};

// The set's manifest icons, their files prefixed (e.g. "icons/" for a
// manifest one folder up), and their "icons" array (type image/png).
std::vector<WebManifestIcon> WebManifestIcons(std::string_view srcPrefix);
Json WebManifestIconsJson(const std::vector<WebManifestIcon>& icons);

// The text of manifest.webmanifest and of head.html (with the favicon.svg
// link when the set has that file).
std::string WebManifestJson();
std::string WebHeadHtml(bool svgFavicon = false);

// The files of the set. The favicons and the "any" icons follow the style;
// the touch and maskable icons are opaque, over white when the style has no
// background; the monochrome one is transparent around the picture, the
// shape of `monochrome` (a picture of one's own) when given. The touch icon
// fills its square, as Apple asks of home screen icons (iOS rounds the
// corners itself). `faviconSvg`, when not empty, is written as favicon.svg
// (FaviconSvg of svg_favicon.h makes it) and linked in head.html; it must
// outlive the plan.
std::vector<PlannedFile> PlanWebSet(IconRenderer& renderer, const std::string& folder, const IconStyle& style,
                                    std::span<const std::uint8_t> faviconSvg = {},
                                    IconRenderer* monochrome = nullptr);

}  // namespace velmora
