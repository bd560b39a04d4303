// velmora-cli init: which frameworks a project folder holds, and the
// commented velmora.toml that names them.
#pragma once

#include <string>
#include <vector>

#include "projects/project_file.h"

namespace velmora::projects {

struct DetectedFramework {
  Framework framework;
  std::string evidence;  // the file that shows it, relative to the root
};

// The frameworks of the project in `root`, each once, by the files their
// tools write: src-tauri/tauri.conf.json, capacitor.config.*, pubspec.yaml
// naming Flutter, package.json naming electron, react-native or expo (or
// Expo's app.json with its "expo" member), and, when none of the mobile
// ones holds them, a plain Android app (app/src/main/AndroidManifest.xml)
// or an Xcode project (*.xcodeproj).
std::vector<DetectedFramework> DetectFrameworks(const std::string& root);

// The starter file: `picture` (relative to the file, with "/") as the main
// source and the splash logo, a target per framework found (or, when none
// was, every target commented out), each option commented.
std::string StarterProjectFile(const std::string& picture, const std::vector<DetectedFramework>& found);

}  // namespace velmora::projects
