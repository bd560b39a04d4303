#include "projects/starter.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "icons/packager/output_files.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace velmora::projects {

namespace {

namespace fs = std::filesystem;

// The largest configuration file looked into: package.json and pubspec.yaml
// are a few kilobytes.
constexpr std::uint64_t kMaxConfigBytes = 4 << 20;

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The file's text; empty when it cannot be read.
std::string ReadText(const fs::path& path) {
  std::string text;
  platform::ReadWholeText(platform::TextOf(path), kMaxConfigBytes, text);
  return text;
}

// Whether package.json names the package among its dependencies.
bool DependsOn(const nlohmann::json& package, const std::string& name) {
  for (const char* field : {"dependencies", "devDependencies"}) {
    const auto found = package.find(field);
    if (found != package.end() && found->is_object() && found->contains(name)) return true;
  }
  return false;
}

// pubspec.yaml of a Flutter app names the Flutter SDK as a dependency
// ("sdk: flutter"); a plain Dart package does not.
bool NamesFlutter(const std::string& pubspec) {
  for (std::size_t at = pubspec.find("sdk:"); at != std::string::npos; at = pubspec.find("sdk:", at + 4)) {
    std::size_t value = at + 4;
    while (value < pubspec.size() && (pubspec[value] == ' ' || pubspec[value] == '\t')) ++value;
    if (pubspec.compare(value, 7, "flutter") == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<DetectedFramework> DetectFrameworks(const std::string& rootText) {
  const fs::path root = platform::PathOf(rootText);
  std::vector<DetectedFramework> found;
  for (const char* name : {"src-tauri/tauri.conf.json", "src-tauri/tauri.conf.json5", "src-tauri/Tauri.toml"})
    if (IsFile(root / name)) {
      found.push_back({Framework::Tauri, name});
      break;
    }
  for (const char* name : {"capacitor.config.ts", "capacitor.config.js", "capacitor.config.json"})
    if (IsFile(root / name)) {
      found.push_back({Framework::Capacitor, name});
      break;
    }
  if (IsFile(root / "pubspec.yaml") && NamesFlutter(ReadText(root / "pubspec.yaml")))
    found.push_back({Framework::Flutter, "pubspec.yaml"});
  if (IsFile(root / "package.json")) {
    const nlohmann::json package = nlohmann::json::parse(ReadText(root / "package.json"), nullptr, false);
    if (package.is_object()) {
      if (DependsOn(package, "electron")) found.push_back({Framework::Electron, "package.json"});
      if (DependsOn(package, "react-native") || DependsOn(package, "expo"))
        found.push_back({Framework::ReactNative, "package.json"});
    }
  }
  // An Expo app names Expo in app.json (its package.json too, as a rule).
  const auto hasFramework = [&found](Framework f) {
    return std::any_of(found.begin(), found.end(), [f](const DetectedFramework& d) { return d.framework == f; });
  };
  if (!hasFramework(Framework::ReactNative) && IsFile(root / "app.json")) {
    const nlohmann::json app = nlohmann::json::parse(ReadText(root / "app.json"), nullptr, false);
    if (app.is_object() && app.contains("expo")) found.push_back({Framework::ReactNative, "app.json"});
  }
  const bool haveMobile = std::any_of(found.begin(), found.end(), [](const DetectedFramework& f) {
    return f.framework != Framework::Electron;
  });
  if (!haveMobile && IsFile(root / "app/src/main/AndroidManifest.xml"))
    found.push_back({Framework::Android, "app/src/main/AndroidManifest.xml"});
  if (!haveMobile) {
    std::vector<std::string> projects;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error))
      if (entry.path().extension() == ".xcodeproj") projects.push_back(platform::TextOf(entry.path().filename()));
    std::sort(projects.begin(), projects.end());
    if (!projects.empty()) found.push_back({Framework::Xcode, projects.front()});
  }
  return found;
}

std::string StarterProjectFile(const std::string& picture, const std::vector<DetectedFramework>& found) {
  const bool splash = std::any_of(found.begin(), found.end(), [](const DetectedFramework& f) { return WritesSplash(f.framework); });
  std::string text =
      "# velmora.toml: the icons of this project, written by `velmora-cli sync` where\n"
      "# each framework looks for them. Paths are relative to this file and stay\n"
      "# inside the project. `velmora-cli sync --check` exits 1 when a file is stale.\n"
      "\n"
      "[sources]\n"
      "icon = \"" + picture + "\"\n"
      "# A platform's own picture instead (android, ios, macos, windows, web):\n"
      "# ios = \"assets/icon-ios.png\"\n"
      "# Hand-made small masters, each used for its size and those just below:\n"
      "# masters = { 16 = \"assets/icon-16.png\", 32 = \"assets/icon-32.png\" }\n"
      "# favicon.svg's drawing for dark colour schemes (the web picture an SVG too):\n"
      "# web-dark = \"assets/icon-dark.svg\"\n"
      "\n"
      "# [sources.ios-appearances]\n"
      "# dark = \"assets/icon-dark.png\"\n"
      "# tinted = \"assets/icon-tinted.png\"\n"
      "\n";
  text += splash ? "[splash]\n" : "# [splash]\n";
  text += std::string(splash ? "" : "# ") + "logo = \"" + picture + "\"\n";
  text +=
      "# brand = \"assets/brand.png\"\n"
      "# background = \"#FFFFFF\"\n"
      "# dark-background = \"#121212\"\n"
      "# icon-background = \"#FFFFFF\"   # Android 12's circle behind the logo\n"
      "# web = \"compact\"           # startup images of a web app: compact, full or none\n"
      "\n"
      "[options]\n"
      "# filter = \"lanczos\"      # nearest, box or lanczos\n"
      "# padding = 0             # percent of the edge on each side, 0 to under 50\n"
      "# background = \"white\"    # a colour, or none to keep the picture's transparency\n"
      "# optimize = false        # the smallest lossless PNG files (slower)\n"
      "# icns-shape = \"full\"     # or macos: the .icns on the macOS icon grid\n"
      "# macos-shadow = false    # the macOS grid's drop shadow\n"
      "# android-notification = \"ic_stat_app\"   # notification icons drawable-*/NAME.png\n"
      "# ico-sizes = \"windows-app\"  # the .ico's sizes: the 14 Windows shows app icons at\n";
  if (found.empty()) {
    text +=
        "\n"
        "# No framework was found here; name yours (folders are relative to this file):\n"
        "# [targets.tauri]\n# [targets.capacitor]\n# [targets.electron]\n# [targets.flutter]\n"
        "# [targets.react-native]\n# [targets.android]\n# [targets.xcode]\n";
    return text;
  }
  for (const DetectedFramework& f : found) {
    text += "\n[targets." + std::string(FrameworkTable(f.framework)) + "]    # found: " + f.evidence + "\n";
    text += "# folder = \".\"\n";
    if (WritesSplash(f.framework)) text += "splash = true\n";
    text += "# edit = true             # may edit the project's own files that must name the icons\n";
    if (HasXcodeApp(f.framework))
      text += "# apple-icon = false      # the layered AppIcon.icon of Xcode 26 beside the iOS asset catalog\n"
              "# app-target = \"App\"      # the app target to edit, where project.pbxproj has several\n";
  }
  return text;
}

}  // namespace velmora::projects
