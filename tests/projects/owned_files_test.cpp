// The edits of files a project owns: an Info.plist made to name the launch
// storyboard, an Android manifest its icons and a web app manifest its
// icons, with every byte the edit need not touch kept, and the lines an
// edit adds ended as the file's are (LF, or CR LF as Windows editors write).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "projects/owned_files.h"

namespace velmora::projects {
namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

std::string Plist(const std::string& dict) { return kHead + dict + "</plist>\n"; }

// The text with CR LF line ends.
std::string Crlf(const std::string& text) {
  std::string out;
  for (const char c : text) c == '\n' ? out += "\r\n" : out += c;
  return out;
}

TEST(InfoPlist, NamesTheLaunchStoryboardWithTheLeastEdit) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  const std::string name = "\t<key>CFBundleName</key>\n\t<string>App</string>\n";
  const Case cases[] = {
      {"named already: the bytes kept",
       Plist("<dict>\n" + name + "\t<key>UILaunchStoryboardName</key>\n\t<string>LaunchScreen</string>\n</dict>\n"),
       Plist("<dict>\n" + name + "\t<key>UILaunchStoryboardName</key>\n\t<string>LaunchScreen</string>\n</dict>\n")},
      {"another storyboard: its name replaced",
       Plist("<dict>\n" + name + "\t<key>UILaunchStoryboardName</key>\n\t<string>Splash &amp; Co</string>\n</dict>\n"),
       Plist("<dict>\n" + name + "\t<key>UILaunchStoryboardName</key>\n\t<string>LaunchScreen</string>\n</dict>\n")},
      {"an empty string element",
       Plist("<dict>\n\t<key>UILaunchStoryboardName</key>\n\t<string/>\n" + name + "</dict>\n"),
       Plist("<dict>\n\t<key>UILaunchStoryboardName</key>\n\t<string>LaunchScreen</string>\n" + name + "</dict>\n")},
      {"no entry: added first, indented as the entries are",
       Plist("<dict>\n    <key>CFBundleName</key>\n    <string>App</string>\n</dict>\n"),
       Plist("<dict>\n    <key>UILaunchStoryboardName</key>\n    <string>LaunchScreen</string>\n"
             "    <key>CFBundleName</key>\n    <string>App</string>\n</dict>\n")},
      {"an empty dictionary", Plist("<dict></dict>\n"),
       Plist("<dict>\n\t<key>UILaunchStoryboardName</key>\n\t<string>LaunchScreen</string>\n</dict>\n")},
      {"an empty dictionary element", Plist("<dict/>\n"),
       Plist("<dict>\n\t<key>UILaunchStoryboardName</key>\n\t<string>LaunchScreen</string>\n</dict>\n")},
      {"a key of the same name in a nested dictionary is not the app's",
       Plist("<dict>\n\t<key>Nested</key>\n\t<dict>\n\t\t<key>UILaunchStoryboardName</key>\n\t\t<string>X</string>\n"
             "\t</dict>\n</dict>\n"),
       Plist("<dict>\n\t<key>UILaunchStoryboardName</key>\n\t<string>LaunchScreen</string>\n\t<key>Nested</key>\n"
             "\t<dict>\n\t\t<key>UILaunchStoryboardName</key>\n\t\t<string>X</string>\n\t</dict>\n</dict>\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WithLaunchStoryboard(c.before, "Info.plist", "LaunchScreen"), c.after);
    EXPECT_EQ(WithLaunchStoryboard(Crlf(c.before), "Info.plist", "LaunchScreen"), Crlf(c.after)) << "CR LF";
  }
}

TEST(AndroidManifest, AddsTheIconsInTheTagsLineEnds) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  const std::string head = "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n";
  const std::string icons =
      "android:roundIcon=\"@mipmap/ic_launcher_round\"\n        android:icon=\"@mipmap/ic_launcher\"\n        ";
  const Case cases[] = {
      {"attributes on lines of their own",
       head + "    <application\n        android:label=\"App\">\n    </application>\n</manifest>\n",
       head + "    <application\n        " + icons + "android:label=\"App\">\n    </application>\n</manifest>\n"},
      {"a UTF-8 byte order mark before the declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + head + "<application\n  android:label=\"Ä\"/>\n</manifest>\n",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + head +
           "<application\n  android:roundIcon=\"@mipmap/ic_launcher_round\"\n  android:icon=\"@mipmap/ic_launcher\"\n"
           "  android:label=\"Ä\"/>\n</manifest>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WithManifestIcons(c.before, "AndroidManifest.xml"), c.after);
    EXPECT_EQ(WithManifestIcons(Crlf(c.before), "AndroidManifest.xml"), Crlf(c.after)) << "CR LF";
  }
}

// The web app manifest rewritten with its icons keeps the file's line ends
// and byte order mark.
TEST(WebManifest, KeepsTheFilesLineEndsAndByteOrderMark) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "velmora-web-manifest";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "manifest.json").string();
  const std::vector<WebManifestIcon> icons = {{"icons/icon-192.png", "192x192", ""}};
  const std::string after =
      "{\n  \"name\": \"App\",\n  \"icons\": [\n    {\n      \"src\": \"icons/icon-192.png\",\n"
      "      \"sizes\": \"192x192\",\n      \"type\": \"image/png\"\n    }\n  ]\n}\n";
  for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")})
    for (const bool crlf : {false, true}) {
      SCOPED_TRACE((prefix.empty() ? "" : "BOM, ") + std::string(crlf ? "CR LF" : "LF"));
      const std::string before = "{\n  \"name\": \"App\",\n  \"icons\": []\n}\n";
      std::ofstream(path, std::ios::binary) << prefix + (crlf ? Crlf(before) : before);
      const std::optional<PlannedFile> planned = PlanWebManifestIcons(path, icons);
      ASSERT_TRUE(planned);
      const Bytes bytes = planned->content();
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), prefix + (crlf ? Crlf(after) : after));
    }
  std::filesystem::remove_all(folder);
}

TEST(InfoPlist, RefusesWhatIsNotAPlistWithAStoryboardString) {
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"{ \"not\": \"xml\" }", "Info.plist: is not XML"},
      {"<?xml version=\"1.0\"?>\n<array/>\n", "Info.plist: is not a property list of a dictionary"},
      {Plist("<dict>\n\t<key>UILaunchStoryboardName</key>\n\t<true/>\n</dict>\n"),
       "Info.plist: UILaunchStoryboardName is not a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      WithLaunchStoryboard(c.text, "Info.plist", "LaunchScreen");
      ADD_FAILURE() << "taken";
    } catch (const OwnedFileError& failure) {
      EXPECT_EQ(std::string(failure.what()).substr(0, c.message.size()), c.message);
    }
  }
}

}  // namespace
}  // namespace velmora::projects
