// Android notification (status bar) icons under a resource folder:
//
//   drawable-<density>/NAME.png   24 dp: 24, 36, 48, 72 and 96 px
//
// white on a transparent ground: since Android 5 the system draws only the
// icon's alpha, tinted. The shape is the picture's MonochromeLayer (its own
// alpha, or the glyph on its plate when it is opaque), placed in the centred
// 22 dp of the 24 dp icon.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "icons/packager/android_set.h"
#include "icons/packager/style_values.h"  // AndroidResourceNameProblem

namespace velmora {

// Sizes from Android's status bar icon guidelines (Android 3.0 and later):
// 24 x 24 dp icons whose content keeps 1 dp from each edge.
inline constexpr int kNotificationIconDp = 24;
inline constexpr int kNotificationContentDp = 22;

// The drawable-<density> folders under the resource folder.
std::vector<std::string> AndroidNotificationFolders(const std::string& resFolder);

// The icons, drawn from `shape` (the main picture, or a monochrome picture
// of one's own), the style's padding taken off the 22 dp.
std::vector<PlannedFile> PlanAndroidNotification(IconRenderer& shape, const std::string& resFolder,
                                                 const std::string& name, const IconStyle& style);

}  // namespace velmora
