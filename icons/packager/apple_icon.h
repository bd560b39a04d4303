// Apple's layered icon document, NAME.icon: a folder holding icon.json and
// the layer pictures it names in Assets/. Xcode 26 compiles it into the
// Liquid Glass app icon of iOS, iPadOS and macOS 26 (the system draws the
// glass, the shadow, the mask and the dark, clear and tinted looks from the
// layers), and other tools read it too.
//
// Apple publishes no schema of icon.json. What we write is what Apple's tool
// writes for a one-layer icon, in the members several bundles authored with
// it share (tests/data/apple-icon/README.md lists them, and
// tests/data/apple-icon/icon.schema.json encodes them):
//   - "fill": the background, {"solid": "srgb:R,G,B,A"} with the components
//     from 0 to 1 in five decimals; with no background colour the system's
//     own grounds instead, "fill-specializations" of "system-light" and,
//     for the dark appearance, "system-dark";
//   - "groups": one group of one layer, the picture, with the tool's default
//     shadow (neutral, 0.5) and translucency (on, 0.5); the layer names its
//     picture by "image-name", or by "image-name-specializations" (the
//     default first, then "dark" and "tinted") when the dark or tinted look
//     has a picture of its own;
//   - "supported-platforms": {"squares": "shared"}, the square icons of iOS,
//     iPadOS and macOS (the round watchOS icon would cut the picture).
// Members are written in the order of their names, as Apple's tool does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/core/surface.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/ios_set.h"
#include "icons/packager/output_files.h"

namespace velmora {

// The edge of the layer pictures: the document's canvas is 1024 x 1024
// points, and a picture of 1024 pixels covers it.
inline constexpr int kAppleIconCanvas = 1024;

// Whether the folder name ends in ".icon" (Xcode names the app icon after the
// folder, less that extension), and is more than it.
bool IsAppleIconName(std::string_view folder);

// Whether the file is the layer picture of a NAME.icon folder
// ("NAME.icon/Assets/foreground.png"), which the system shows over the
// document's fill.
bool IsAppleIconLayer(std::string_view path);

// "FOLDER/Assets", where the layer pictures lie.
std::string AppleIconAssetsFolder(const std::string& folder);

// The layer pictures' file names in Assets/.
inline constexpr std::string_view kAppleIconLayer = "foreground.png";
inline constexpr std::string_view kAppleIconDarkLayer = "foreground-dark.png";
inline constexpr std::string_view kAppleIconTintedLayer = "foreground-tinted.png";

// The text of icon.json: the fill (none: the system's light and dark
// grounds) and the layer, with the dark and tinted pictures of their own it
// names.
std::string AppleIconJson(std::optional<Rgb> fill, bool ownDark, bool ownTinted);

// The files of FOLDER (a NAME.icon folder): the picture as the layer, at
// 1024 x 1024 with the style's padding on a transparent ground (the
// document's fill lies under it: the style's background); the dark and
// tinted pictures of their own likewise; and icon.json, planned last.
std::vector<PlannedFile> PlanAppleIcon(IconRenderer& renderer, const std::string& folder, const IconStyle& style,
                                       IosAppearancePictures own = {});

}  // namespace velmora
