// The icons of a web site or web app in one folder:
//
//   favicon.ico                  16, 32 and 48 px
//   favicon-16x16.png, favicon-32x32.png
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

#include <string>
#include <vector>

#include "icons/packager/icon_renderer.h"
#include "icons/packager/output_files.h"

namespace velmora {

// The share of the edge that a maskable icon's safe circle spans.
inline constexpr double kMaskableSafeDiameter = 0.8;

// The edge of the picture on a maskable icon of n pixels: the square inside
// the safe circle, less the padding.
int MaskablePictureEdge(int n, double paddingPercent);

// A maskable icon of n x n pixels: opaque (over white when the style has no
// background), the picture inside the safe circle.
PlannedFile PlanMaskableIcon(IconRenderer& renderer, const std::string& path, int n, const IconStyle& style);

// The text of manifest.webmanifest and of head.html.
std::string WebManifestJson();
std::string WebHeadHtml();

// The files of the set. The favicons and the "any" icons follow the style;
// the touch and maskable icons are opaque, over white when the style has no
// background; the monochrome one is transparent around the picture.
std::vector<PlannedFile> PlanWebSet(IconRenderer& renderer, const std::string& folder, const IconStyle& style);

}  // namespace velmora
