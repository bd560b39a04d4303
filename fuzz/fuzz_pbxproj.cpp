// Fuzz target of the project.pbxproj reader and the app target's edits:
// any text is read or refused with an OwnedFileError (its PbxprojError
// naming the line), never a crash, a hang or another failure; and a text
// the editor changes still reads, with the edit found there a second time
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "projects/pbxproj.h"
#include "projects/xcode_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::projects;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = "project.pbxproj";
  try {
    ReadPbxproj(text, path);
    ReadXcodeInfoPlist(text, path, "");
  } catch (const OwnedFileError&) {
    return 0;
  }
  const XcodeAppEdit edit{.target = "",
                          .catalog = "App/Assets.xcassets",
                          .resources = {"LaunchScreen.storyboard", "AppIcon.icon"},
                          .settings = {{"ASSETCATALOG_COMPILER_APPICON_NAME", "AppIcon"},
                                       {"INFOPLIST_KEY_UILaunchStoryboardName", "LaunchScreen"}}};
  std::string edited;
  try {
    edited = WithXcodeAppEdit(text, path, edit);
  } catch (const OwnedFileError&) {
    return 0;
  }
  try {
    ReadPbxproj(edited, path);
    // What the edit added is found there: a second edit changes nothing.
    if (WithXcodeAppEdit(edited, path, edit) != edited) std::abort();
  } catch (const OwnedFileError&) {
    std::abort();  // the edit broke the list, or made a project it cannot edit
  }
  return 0;
}
