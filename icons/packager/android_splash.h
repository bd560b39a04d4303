// The Android splash screen under a module folder, for Android 12 and later
// (the system's splash screen, set up by theme attributes) and for older
// Androids (the launch theme's window background):
//
//   res/values/velmora_splash_colors.xml        the background (and icon background) colour
//   res/values-night/velmora_splash_colors.xml  the dark background colour
//   res/values-v31/<theme file>                 the style with the splash attributes
//   res/values-night-v31/<theme file>           the same, with the night parent
//   res/drawable-<density>/velmora_splash_icon.png   Android 12's icon, 288 or 240 dp
//   res/drawable-<density>/velmora_splash_brand.png  Android 12's branding image, 200 x 80 dp
//   res/drawable-<density>/velmora_splash_logo.png   the logo bitmap of older Androids
//   res/drawable/<launch background>.xml        a layer-list: the colour, the logo centred
//   res/drawable-night/<launch background>.xml  the same for night mode (the colour
//                                               resource is the night one there)
//
// at the densities of kAndroidDensities. Every resource of ours is named
// velmora_splash_..., so none clashes with a project's own. The brand files
// are there only with a brand picture.
#pragma once

#include <string>
#include <vector>

#include "icons/packager/android_set.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/output_files.h"
#include "icons/packager/splash_style.h"

namespace velmora {

// The names a project's launch theme goes by; they differ per framework.
struct AndroidSplashTheme {
  // The style the launching activity uses: "LaunchTheme" in a Flutter
  // project, "AppTheme.NoActionBarLaunch" in a Capacitor one.
  std::string styleName = {};
  // Its parent, e.g. "@android:style/Theme.Light.NoTitleBar" (Flutter), and
  // the parent in night mode (Flutter's template uses
  // "@android:style/Theme.Black.NoTitleBar"); empty: the same as by day.
  std::string parent = {};
  std::string nightParent = {};
  // The file of values-v31/ and values-night-v31/ holding the style.
  std::string themeFile = "velmora_splash_theme.xml";
  // The name of the window background drawable of older Androids (the name
  // Flutter's template gives it), without ".xml".
  std::string launchBackground = "launch_background";
  // The drawable folders it is written to. A project may have one of its own
  // in a folder of higher precedence (Flutter's template keeps one in
  // drawable-v21/, which older Androids from 5.0 on prefer to drawable/);
  // naming that folder here replaces it too.
  std::vector<std::string> launchBackgroundFolders = {"drawable", "drawable-night"};
};

// The resource names of the set.
inline constexpr const char* kSplashBackgroundColour = "velmora_splash_background";
inline constexpr const char* kSplashIconBackgroundColour = "velmora_splash_icon_background";
inline constexpr const char* kSplashIconDrawable = "velmora_splash_icon";
inline constexpr const char* kSplashBrandDrawable = "velmora_splash_brand";
inline constexpr const char* kSplashLogoDrawable = "velmora_splash_logo";

// The text of the theme file: the style with windowSplashScreenBackground and
// windowSplashScreenAnimatedIcon, windowSplashScreenIconBackgroundColor when
// the style has an icon background, windowSplashScreenBrandingImage when it
// has a brand picture.
std::string AndroidSplashThemeXml(const SplashStyle& style, const AndroidSplashTheme& theme, bool night);

// The text of the launch background layer-list of older Androids.
std::string AndroidLaunchBackgroundXml();

// The edge of the logo bitmap of older Androids at a density: as large as
// Android 12 shows the logo (SplashLogoEdge of its icon), or with an icon
// background the whole 160 dp circle, so that the screen looks the same
// before and after Android 12.
int AndroidSplashLogoBitmapEdge(const AndroidDensity& density, bool withIconBackground);

// The files of the set. The theme needs a style name; throws
// std::invalid_argument without one.
std::vector<PlannedFile> PlanAndroidSplash(IconRenderer& logo, const std::string& moduleFolder,
                                           const SplashStyle& style, const AndroidSplashTheme& theme);

}  // namespace velmora
