// Where each framework keeps its icons: the files a target writes, relative
// to its folder, each drawn from the picture of its platform.
//
//   Tauri         src-tauri/icons: the desktop PNGs, icon.ico, icon.icns, the
//                 Windows Store logos, android/ (a res folder) and ios/ (the
//                 AppIcon files); src-tauri/gen/android and gen/apple when
//                 the mobile projects exist
//   Capacitor     android/app/src/main/res, ios/App/App/Assets.xcassets,
//                 the web set in public/icons (or src/assets/icons), with
//                 favicon.svg when the web picture is a drawing
//   Electron      build/icon.icns, build/icon.ico, build/icons/NxN.png
//   Flutter       android/app/src/main/res, ios/Runner/Assets.xcassets,
//                 macos/Runner/Assets.xcassets (on the macOS grid),
//                 web/icons, web/favicon.png, web/favicon-96x96.png,
//                 web/favicon.svg (when the web picture is a drawing),
//                 windows/runner/resources/app_icon.ico
//   React Native  android/app/src/main/res, ios/<App>/Images.xcassets
//   Android       app/src/main/res
//   Xcode         the project's asset catalog (Assets.xcassets)
//
// Where Android resources are written, the notification icons a target
// names (android-notification) go too: res/drawable-*/NAME.png; a target's
// ico-sizes sets the sizes of its .ico files.
//
// A platform's folder that the project does not have (no android/ in a
// Flutter project made for the web alone) is left out, not made.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "icons/packager/android_set.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/ios_set.h"
#include "icons/packager/macos_grid.h"
#include "icons/packager/splash_style.h"
#include "icons/packager/output_files.h"
#include "projects/project_file.h"

namespace velmora::projects {

// The platforms a project may give pictures of their own.
enum class Platform { Main, Android, Ios, Macos, Windows, Web };

// The pictures a target's icons are drawn from, by the target's filter.
class TargetPictures {
 public:
  virtual ~TargetPictures() = default;
  // The platform's own picture, else the main one.
  virtual IconRenderer& Icon(Platform platform) = 0;
  // The iOS dark and tinted pictures of the project's own, if any.
  virtual IosAppearancePictures IosAppearances() = 0;
  // The Android adaptive icon's layers of the project's own, if any.
  virtual AndroidLayerPictures AndroidLayers() = 0;
  // The splash screens' look: the logo, and the colours and brand picture
  // of the project's [splash].
  virtual IconRenderer& SplashLogo() = 0;
  // The macOS picture's icons on the macOS grid in the target's style.
  virtual MacGridIcons& MacGrid() = 0;
  virtual SplashStyle SplashLook() = 0;
  // favicon.svg's content: the web picture when it is an SVG drawing, with
  // the project's web-dark drawing combined into it; empty when the web
  // picture is no drawing. It lives as long as the pictures.
  virtual std::span<const std::uint8_t> FaviconSvg() = 0;
};

// What the target writes where its framework looks for it (absolute paths:
// root joined with the target's folder), its splash screens too when it
// asks for them:
//
//   Flutter       Android 12's theme for LaunchTheme and the launch
//                 background of older Androids (drawable, drawable-v21,
//                 drawable-night), ios/Runner/Base.lproj/LaunchScreen.storyboard
//                 and its catalog sets, web/splash (startup images, their
//                 links in web/index.html)
//   Capacitor     Android 12's theme for AppTheme.NoActionBarLaunch,
//                 ios/App/App/Base.lproj/LaunchScreen.storyboard and its
//                 catalog sets, public/splash (startup images, their links
//                 in the web app's page: src/index.html, public/index.html,
//                 index.html or the capacitor config's webDir/index.html)
//   React Native  ios/<App>/LaunchScreen.storyboard and its catalog sets
//   Xcode         LaunchScreen.storyboard beside the asset catalog, and its
//                 catalog sets; with apple-icon, AppIcon.icon there too;
//                 both named in project.pbxproj (a file reference, the app
//                 group's child, the app target's resources) where the
//                 target allows edits, and the storyboard in the app's
//                 Info.plist or its INFOPLIST_KEY_ build setting
//
// Where the target may not edit the page, or there is none, the startup
// images' links are written to the snippet file beside them instead.
//
// Throws ProjectFileError when the
// folder lacks what the framework must have (an Xcode target without an
// asset catalog).
std::vector<PlannedFile> PlanTargetIcons(const Project& project, const Target& target, const std::string& root,
                                         TargetPictures& pictures);

// The folder of a target's framework project: root joined with its folder.
std::string TargetFolder(const std::string& root, const Target& target);

}  // namespace velmora::projects
