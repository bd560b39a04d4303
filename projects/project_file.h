// velmora.toml: the project file that names a project's icon and splash
// sources and the frameworks' folders they are written into.
//
//   [sources]
//   icon = "assets/icon.png"              the main picture (required)
//   android = "...", ios = "...", macos = "...", windows = "...", web = "..."
//                                         a platform's own picture
//   web-dark = "..."                      favicon.svg's drawing for dark colour
//                                         schemes (SVG, as the web picture)
//   masters = { 16 = "assets/icon-16.png" }
//                                         hand-made small masters
//   [sources.android-layers]              the adaptive icon's layers
//   foreground = "...", background = "#RRGGBB" or "picture.png", monochrome = "..."
//   [sources.ios-appearances]
//   dark = "...", tinted = "..."
//
//   [splash]                              splash screens (targets that show one)
//   logo = "...", brand = "...", background = "#FFFFFF", dark-background = "#121212"
//   icon-background = "#RRGGBB"           Android 12's circle behind the logo
//   web = "compact"                       the web's startup images: compact, full or none
//
//   [options]                             for every target unless it says otherwise
//   filter = "lanczos", padding = 0, background = "white"
//   optimize = false                      the smallest lossless PNG files
//   icns-shape = "full"                   or "macos": the .icns on the macOS icon grid
//   macos-shadow = false                  the grid's drop shadow
//   android-notification = "ic_stat_app"  notification icons of that resource
//                                         name (drawable-*/NAME.png) where
//                                         Android resources are written
//   ico-sizes = "windows-app"             the .ico's sizes: a named size list
//                                         (default: 16 20 24 32 40 48 64 256)
//
//   [targets.flutter]                     one table per framework (FrameworkTable)
//   folder = "."                          its folder, relative to this file
//   splash = true                         write its splash screens
//   edit = true                           edit the files it owns that must name ours
//   apple-icon = true                     the layered AppIcon.icon beside the iOS
//                                         app's asset catalog, its icon in Xcode 26
//                                         (xcode, flutter, capacitor, react-native)
//   app-target = "App"                    the app target of project.pbxproj to
//                                         edit, where it has several (the same)
//   filter, padding, background, optimize, icns-shape, macos-shadow,
//   android-notification, ico-sizes       as in [options]
//
// Paths are relative to the file and stay inside its folder. Reading the
// file checks everything the text alone decides (keys, types, values,
// contradictions); CheckProjectFiles then checks the pictures are there.
// Every failure is a ProjectFileError: "velmora.toml:LINE: key: what is
// wrong".
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/core/surface.h"
#include "icons/packager/icon_renderer.h"

namespace velmora::projects {

inline constexpr std::string_view kProjectFileName = "velmora.toml";

// The frameworks a target writes into.
enum class Framework { Tauri, Capacitor, Electron, Flutter, ReactNative, Android, Xcode };

// The table name of a framework's target ("tauri", "react-native", ...).
std::string_view FrameworkTable(Framework framework);
std::optional<Framework> FrameworkByTable(std::string_view name);
inline constexpr Framework kFrameworks[] = {Framework::Tauri,   Framework::Capacitor,   Framework::Electron,
                                            Framework::Flutter, Framework::ReactNative, Framework::Android,
                                            Framework::Xcode};

// A failure in the project file, or in what it names.
class ProjectFileError : public std::runtime_error {
 public:
  ProjectFileError(const std::string& file, int line, std::string_view key, std::string_view what);
};

// A path as written in the file (relative to it), and the line it is on.
struct ProjectPath {
  std::string path;
  int line = 0;
  std::string key;  // "sources.icon"
};

// A picture or a colour (the adaptive icon's background).
struct PictureOrColour {
  std::optional<ProjectPath> picture;
  std::optional<Rgb> colour;
};

struct Sources {
  ProjectPath icon;
  // A platform's own picture in place of the main one.
  std::optional<ProjectPath> android, ios, macos, windows, web;
  struct Master {
    int size;
    ProjectPath file;
  };
  std::vector<Master> masters;
  std::optional<ProjectPath> androidForeground, androidMonochrome;
  std::optional<PictureOrColour> androidBackground;
  std::optional<ProjectPath> iosDark, iosTinted;
  // favicon.svg's dark drawing (web-dark).
  std::optional<ProjectPath> webDark;
};

// How many startup images a web app gets: one portrait, light picture per
// screen size (Compact), every orientation and appearance (Full), or none.
enum class WebStartup { Compact, Full, None };

struct Splash {
  ProjectPath logo;
  std::optional<ProjectPath> brand;
  Rgb background = kWhite;
  Rgb darkBackground{0x12, 0x12, 0x12};
  std::optional<Rgb> iconBackground;
  WebStartup web = WebStartup::Compact;
};

// Whether sync writes splash screens for the framework's projects.
bool WritesSplash(Framework framework);
// Whether the framework's projects hold an iOS app's Xcode project whose
// project.pbxproj sync may edit (apple-icon, app-target).
bool HasXcodeApp(Framework framework);

struct Target {
  Framework framework = Framework::Flutter;
  std::string folder = ".";  // relative to the project file, "." for its own
  int line = 0;              // of the target's table
  IconStyle style;
  bool optimize = false;     // the smallest lossless PNG files, as --optimize
  bool icnsOnGrid = false;   // the .icns on the macOS icon grid (icns-shape = "macos")
  bool macosShadow = false;  // the grid's drop shadow (the .icns on it, the macOS app icon set)
  bool splash = false;
  bool edit = true;
  // The notification icons' resource name (android-notification); empty
  // for none.
  std::string androidNotification;
  // The sizes of the .ico files (ico-sizes); empty for kIcoSizes.
  std::vector<int> icoSizes;
  bool appleIcon = false;  // the layered .icon of the iOS app (targets with an Xcode project)
  std::string appTarget;   // the app target of an Xcode project; empty: its only one
};

// Whether the framework's targets write Android resources, and a .ico.
bool WritesAndroidResources(Framework framework);
bool WritesIco(Framework framework);

struct Project {
  std::string fileName;  // as shown in messages: "velmora.toml"
  Sources sources;
  std::optional<Splash> splash;
  std::vector<Target> targets;
};

// Reads the text of a project file. `fileName` names it in messages.
// Throws ProjectFileError.
Project ReadProjectFile(std::string_view text, const std::string& fileName = std::string(kProjectFileName));

// Every path the project names, relative to `root` (the project file's
// folder): each must stay inside root (also through links) and each picture
// must be a file. Throws ProjectFileError for the first that is not.
void CheckProjectFiles(const Project& project, const std::string& root);

// The path inside root of a path the project names.
std::string ProjectFilePath(const std::string& root, const std::string& relative);

}  // namespace velmora::projects
