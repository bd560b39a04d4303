// The iOS launch screen: a launch-screen storyboard whose one view shows
// the logo centred on a named colour, and the asset catalog entries it names:
//
//   <storyboard folder>/LaunchScreen.storyboard
//   <catalog>/<logo>.imageset/Contents.json, <logo>.png, <logo>@2x.png, <logo>@3x.png
//   <catalog>/<colour>.colorset/Contents.json   light and dark appearance
//
// The logo is SplashLogoPoints() points wide (as large as Android 12 shows
// it), transparent around its own shape. The folders differ per framework
// (a Flutter project keeps the storyboard in ios/Runner/Base and the catalog
// in ios/Runner/Assets.xcassets), so the caller names them.
#pragma once

#include <string>
#include <vector>

#include "icons/packager/icon_renderer.h"
#include "icons/packager/output_files.h"
#include "icons/packager/splash_style.h"

namespace velmora {

struct IosSplashPlaces {
  std::string storyboardFolder = {};
  std::string catalogFolder = {};  // the .xcassets folder
  std::string storyboardFile = "LaunchScreen.storyboard";
  // The names of the image set and the colour set in the catalog, which the
  // storyboard refers to.
  std::string logoImage = "VelmoraSplashLogo";
  std::string backgroundColour = "VelmoraSplashBackground";
  // The logo's edge in points; 0: SplashLogoPoints().
  int logoPoints = 0;
};

// The scales of the logo's image set: 1x, 2x and 3x.
inline constexpr int kIosSplashScales[] = {1, 2, 3};

// "<logo>.png", "<logo>@2x.png", "<logo>@3x.png".
std::string IosSplashLogoFile(const std::string& logoImage, int scale);

// The storyboard's text: one view controller, the initial one, whose view
// has the named colour as its background and an image view with the named
// image centred by two constraints. `light` is the colour Interface Builder
// shows for the named colour until it reads the catalog.
std::string LaunchStoryboardXml(const IosSplashPlaces& places, Rgb light);

// Contents.json of the colour set (the light colour for any appearance, the
// dark one for the dark appearance) and of the logo's image set.
std::string IosColourSetJson(Rgb light, Rgb dark);
std::string IosSplashImageSetJson(const std::string& logoImage);

// The files. Throws ELaunchImageTooLarge before planning anything when the
// largest logo image would exceed kMaxLaunchImageBytes, and
// std::invalid_argument when a folder or a name is missing.
std::vector<PlannedFile> PlanIosSplash(IconRenderer& logo, const SplashStyle& style, const IosSplashPlaces& places);

}  // namespace velmora
