// The app target of an Xcode project (its project.pbxproj) and the edits
// sync makes there: files beside the app's asset catalog built into the app
// (the launch storyboard, the layered .icon) and build settings of the
// app's configurations (the generated Info.plist's launch storyboard, the
// app icon's name).
//
// A file is built into the app when the project names it three times: a
// PBXFileReference, a child of the app's group (the group holding the
// asset catalog's reference), and a PBXBuildFile of that reference in the
// app target's PBXResourcesBuildPhase. A project whose app folder is a
// PBXFileSystemSynchronizedRootGroup of the target (Xcode 16's projects)
// builds every file in that folder without a reference: it gets none.
//
// The edits are written as Xcode writes them: one line per PBXBuildFile and
// PBXFileReference, in their "/* Begin X section */" blocks sorted by id, the
// ids' names in comments, tabs; build settings in the order of their names.
// Every other byte is kept, and a project that already holds them is
// returned as it was.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::projects {

// The product type of an app target.
inline constexpr std::string_view kXcodeAppProductType = "com.apple.product-type.application";

// The app targets of a project, by name, in the file's order.
std::vector<std::string> XcodeAppTargets(const std::string& text, const std::string& path);

// What the app target says of its Info.plist.
struct XcodeInfoPlist {
  // INFOPLIST_FILE of its configurations, relative to the project's folder
  // (a "$(SRCROOT)/" taken off), once each.
  std::vector<std::string> files;
  // GENERATE_INFOPLIST_FILE = YES in one of them: the build writes the
  // Info.plist from INFOPLIST_KEY_* settings.
  bool generated = false;
};

struct XcodeAppEdit {
  // The app target's name; empty: the project's one app target.
  std::string target;
  // The asset catalog's folder relative to the project's folder
  // ("App/Assets.xcassets"): the new files lie beside it, in its group.
  std::string catalog;
  // File names beside the catalog to build into the app.
  std::vector<std::string> resources;
  // Build settings to hold in each of the app target's configurations.
  std::vector<std::pair<std::string, std::string>> settings;
};

// The app target's Info.plist. Throws PbxprojError (the text is not a
// property list) and OwnedFileError (no such target, or more than one).
XcodeInfoPlist ReadXcodeInfoPlist(const std::string& text, const std::string& path, const std::string& target);

// The text with the edit made. Throws PbxprojError and OwnedFileError
// (no app target, no resources phase, no group of the catalog).
std::string WithXcodeAppEdit(const std::string& text, const std::string& path, const XcodeAppEdit& edit);

// The lastKnownFileType Xcode gives a file of that name ("file.storyboard",
// "folder.iconcomposer.icon"); empty for another kind.
std::string_view XcodeFileType(std::string_view name);

}  // namespace velmora::projects
