// The iOS app icon as an asset catalog entry: DIR/AppIcon.appiconset with
// Contents.json and the PNG files it names.
//
// By default the set holds the single 1024 x 1024 universal icon from which
// current Xcode makes every size itself. The legacy set lists every size and
// scale of the iPhone and iPad slots of Xcode's multi-size app icon (iOS 7
// and later) and the 1024 App Store icon; sizes with the same pixel count
// share one file. App Store validation rejects app icons with an alpha
// channel, so every file is opaque true colour.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icons/packager/icon_renderer.h"
#include "icons/packager/output_files.h"

namespace velmora {

struct IosIconSlot {
  std::string_view idiom;  // "universal", "iphone", "ipad" or "ios-marketing"
  std::string_view size;   // in points, as Xcode writes it: "20x20", "83.5x83.5"
  int scale;               // 1, 2 or 3; 0 for the universal icon, which has none
  int pixels;              // edge length of the file
};

std::span<const IosIconSlot> IosIconSlots(bool legacy);

// "AppIcon.appiconset" in the folder.
std::string IosSetFolder(const std::string& folder);

// The file name of a slot's image: "AppIcon-<pixels>.png".
std::string IosIconFileName(int pixels);

// The text of Contents.json for the slots.
std::string IosContentsJson(std::span<const IosIconSlot> slots);

// The files of the set. A style without background is drawn over white.
std::vector<PlannedFile> PlanIosSet(IconRenderer& renderer, const std::string& folder, bool legacy,
                                    const IconStyle& style);

}  // namespace velmora
