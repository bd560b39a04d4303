// velmora.toml: what the reader takes, the exact message and line of each
// fault it refuses, the pictures and folders checked against the file
// system, and the starter file init writes read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "icons/presets.h"
#include "projects/project_file.h"
#include "projects/starter.h"

namespace velmora::projects {
namespace {

std::string Message(std::string_view text) {
  try {
    ReadProjectFile(text);
  } catch (const ProjectFileError& failure) {
    return failure.what();
  }
  return "(read)";
}

TEST(ProjectFile, ReadsEverySourceOptionAndTarget) {
  const Project p = ReadProjectFile(R"(
[sources]
icon = "art/icon.png"
ios = "art/ios.png"
web-dark = "art/dark.svg"
masters = { 16 = "art/16.png", 32 = "art/32.png" }
[sources.android-layers]
foreground = "art/fg.png"
background = "#1e88e5"
monochrome = "art/mono.png"
[sources.ios-appearances]
dark = "art/dark.png"
[splash]
logo = "art/logo.png"
dark-background = "#000"
[options]
filter = "lanczos"
padding = "8%"
optimize = true
android-notification = "ic_stat_app"
[targets.flutter]
splash = true
apple-icon = true
[targets.electron]
folder = "desktop"
background = "none"
padding = 2.5
optimize = false
icns-shape = "macos"
macos-shadow = true
ico-sizes = "windows-app"
[targets.xcode]
folder = "ios"
splash = true
apple-icon = true
app-target = "My App"
)");
  EXPECT_EQ(p.sources.icon.path, "art/icon.png");
  EXPECT_EQ(p.sources.icon.line, 3);
  ASSERT_TRUE(p.sources.ios);
  EXPECT_EQ(p.sources.ios->key, "sources.ios");
  ASSERT_EQ(p.sources.masters.size(), 2u);
  EXPECT_EQ(p.sources.masters[1].size, 32);
  ASSERT_TRUE(p.sources.androidBackground && p.sources.androidBackground->colour);
  EXPECT_EQ(p.sources.androidBackground->colour->b, 0xe5);
  ASSERT_TRUE(p.splash);
  EXPECT_EQ(p.splash->darkBackground.r, 0);
  EXPECT_EQ(p.splash->background.r, 0xff);  // the default
  ASSERT_EQ(p.targets.size(), 3u);
  EXPECT_EQ(p.targets[0].framework, Framework::Flutter);
  EXPECT_TRUE(p.targets[0].splash);
  EXPECT_EQ(p.targets[0].style.filter, ResampleFilter::Lanczos);  // from [options]
  EXPECT_EQ(p.targets[0].style.paddingPercent, 8);
  EXPECT_EQ(p.targets[1].folder, "desktop");
  EXPECT_FALSE(p.targets[1].style.background);  // its own "none"
  EXPECT_EQ(p.targets[1].style.paddingPercent, 2.5);
  EXPECT_TRUE(p.targets[0].optimize);  // from [options]
  EXPECT_FALSE(p.targets[0].icnsOnGrid || p.targets[0].macosShadow);
  EXPECT_FALSE(p.targets[1].optimize);  // its own
  EXPECT_TRUE(p.targets[1].icnsOnGrid && p.targets[1].macosShadow);
  ASSERT_TRUE(p.sources.webDark);
  EXPECT_EQ(p.sources.webDark->key, "sources.web-dark");
  // [options]' notification name reaches every target; only those with
  // Android resources write it.
  EXPECT_EQ(p.targets[0].androidNotification, "ic_stat_app");
  EXPECT_EQ(p.targets[1].androidNotification, "ic_stat_app");
  EXPECT_TRUE(p.targets[0].icoSizes.empty());  // the default sizes
  EXPECT_EQ(p.targets[1].icoSizes, std::vector<int>(WindowsAppSizes.begin(), WindowsAppSizes.end()));
  EXPECT_TRUE(p.targets[0].appleIcon);
  EXPECT_FALSE(p.targets[1].appleIcon);
  EXPECT_TRUE(p.targets[2].splash && p.targets[2].appleIcon);
  EXPECT_EQ(p.targets[2].appTarget, "My App");
}

// Each fault is reported at its line, with the key and what is wrong.
TEST(ProjectFile, RefusesEachFaultWithItsLineKeyAndReason) {
  const std::string ok = "[sources]\nicon = \"a.png\"\n";
  const std::string target = "[targets.flutter]\n";
  const struct {
    std::string text, message;
  } cases[] = {
      {"", "velmora.toml:1: sources: is missing: a project names its icon with [sources] icon = \"PICTURE\""},
      {"[sources]\n" + target, "velmora.toml:1: sources.icon: is missing: the main picture, a path relative to the project file"},
      {ok, "velmora.toml:1: targets: is missing: name at least one framework, e.g. [targets.flutter]"},
      {ok + "[targets]\n", "velmora.toml:3: targets: is missing: name at least one framework, e.g. [targets.flutter]"},
      {"[sources]\nicon = 3\n" + target, "velmora.toml:2: sources.icon: must be a string (a path)"},
      {"[sources]\nicon = \"a.png\"\nicn = \"b.png\"\n" + target, "velmora.toml:3: sources.icn: unknown key"},
      {ok + "[targets.fluter]\n", "velmora.toml:3: targets.fluter: is not a framework (tauri, capacitor, electron, flutter, react-native, android, xcode)"},
      {ok + target + "padding = 50\n", "velmora.toml:4: targets.flutter.padding: must be a percentage from 0 to under 50"},
      {ok + target + "padding = -1\n", "velmora.toml:4: targets.flutter.padding: must be a percentage from 0 to under 50"},
      {ok + target + "padding = nan\n", "velmora.toml:4: targets.flutter.padding: must be a percentage from 0 to under 50"},
      {ok + target + "filter = \"bicubic\"\n", "velmora.toml:4: targets.flutter.filter: 'bicubic' is not a filter (nearest, box, lanczos)"},
      {ok + "[options]\nbackground = \"#12345\"\n" + target, "velmora.toml:4: options.background: '#12345' is not a colour (#RRGGBB, #RGB, white, black) or none"},
      {ok + target + "splash = 1\n", "velmora.toml:4: targets.flutter.splash: must be true or false"},
      {ok + "[options]\noptimize = \"yes\"\n" + target, "velmora.toml:4: options.optimize: must be true or false"},
      {ok + target + "icns-shape = \"round\"\n", "velmora.toml:4: targets.flutter.icns-shape: 'round' is not full or macos"},
      {ok + target + "splash = true\n", "velmora.toml:4: targets.flutter.splash: is true, but the file has no [splash] table naming the logo"},
      {ok + "[splash]\nbackground = \"#fff\"\n" + target, "velmora.toml:3: splash.logo: is missing: the splash screen's picture"},
      {ok + "[splash]\nlogo = \"l.png\"\ndark-background = \"dark\"\n" + target, "velmora.toml:5: splash.dark-background: 'dark' is not a colour (#RRGGBB, #RGB, white, black)"},
      {ok + "[splash]\nlogo = \"l.png\"\nweb = \"some\"\n" + target, "velmora.toml:5: splash.web: 'some' is not compact, full or none"},
      {ok + "[splash]\nlogo = \"l.png\"\n[targets.tauri]\nsplash = true\n", "velmora.toml:6: targets.tauri.splash: sync writes no splash screen for tauri projects (Capacitor, Flutter, React Native, Android and Xcode have them)"},
      {"[sources]\nicon = \"/etc/passwd\"\n" + target, "velmora.toml:2: sources.icon: '/etc/passwd' is not relative to the project file"},
      {"[sources]\nicon = \"art/../../x.png\"\n" + target, "velmora.toml:2: sources.icon: 'art/../../x.png' leaves the project"},
      {"[sources]\nicon = \"\"\n" + target, "velmora.toml:2: sources.icon: is empty"},
      {ok + target + "folder = \"..\"\n", "velmora.toml:4: targets.flutter.folder: '..' leaves the project"},
      {ok + "masters = { 0 = \"a.png\" }\n" + target, "velmora.toml:3: sources.masters.0: is not an edge length from 1 to 4096"},
      {ok + "masters = { 16x = \"a.png\" }\n" + target, "velmora.toml:3: sources.masters.16x: is not an edge length from 1 to 4096"},
      {ok + "[sources.android-layers]\nbackground = \"../bg.png\"\n" + target, "velmora.toml:4: sources.android-layers.background: '../bg.png' leaves the project"},
      {ok + target + "[targets.android]\n[targets.flutter2]\n", "velmora.toml:5: targets.flutter2: is not a framework (tauri, capacitor, electron, flutter, react-native, android, xcode)"},
      {ok + "[targets.electron]\napple-icon = true\n", "velmora.toml:4: targets.electron.apple-icon: the layered .icon is for xcode, flutter, capacitor and react-native targets, not electron"},
      {ok + "[targets.tauri]\napp-target = \"App\"\n", "velmora.toml:4: targets.tauri.app-target: an app target is chosen in xcode, flutter, capacitor and react-native targets, not tauri"},
      {ok + "[targets.xcode]\napple-icon = \"yes\"\n", "velmora.toml:4: targets.xcode.apple-icon: must be true or false"},
      {ok + "[targets.xcode]\napp-target = \"\"\n", "velmora.toml:4: targets.xcode.app-target: is empty"},
      {ok + "[targets.xcode]\napp-target = 1\n", "velmora.toml:4: targets.xcode.app-target: must be a string (the name of an app target)"},
      {"targets = \"flutter\"\n" + ok, "velmora.toml:1: targets: must be a table"},
      {"[sources]\nicon = \"a.png\"\nicon = \"b.png\"\n", "velmora.toml:3: syntax: Error while parsing key-value pair: cannot redefine existing string 'icon'"},
      {"[sources\n", "velmora.toml:1: syntax: "},
      {ok + target + "android-notification = \"Ic_app\"\n", "velmora.toml:4: targets.flutter.android-notification: 'Ic_app' must start with a lowercase letter"},
      {ok + "[options]\nandroid-notification = \"ic-app\"\n" + target, "velmora.toml:4: options.android-notification: 'ic-app' may only hold lowercase letters, digits and '_'"},
      {ok + target + "android-notification = \"\"\n", "velmora.toml:4: targets.flutter.android-notification: '' is empty"},
      {ok + target + "android-notification = true\n", "velmora.toml:4: targets.flutter.android-notification: must be a string (a resource name)"},
      {ok + "[targets.electron]\nandroid-notification = \"ic_stat\"\n", "velmora.toml:4: targets.electron.android-notification: sync writes no Android resources for electron projects (Tauri, Capacitor, Flutter, React Native and Android have them)"},
      {ok + target + "ico-sizes = \"windows\"\n", "velmora.toml:4: targets.flutter.ico-sizes: 'windows' is not a named size list (windows-app)"},
      {ok + "[options]\nico-sizes = [16, 32]\n" + target, "velmora.toml:4: options.ico-sizes: must be a string (a named size list: windows-app)"},
      {ok + "[targets.capacitor]\nico-sizes = \"windows-app\"\n", "velmora.toml:4: targets.capacitor.ico-sizes: sync writes no .ico for capacitor projects (Tauri, Electron and Flutter have one)"},
      {ok + "web-dark = \"../dark.svg\"\n" + target, "velmora.toml:3: sources.web-dark: '../dark.svg' leaves the project"},
  };
  for (const auto& c : cases) {
    const std::string message = Message(c.text);
    if (c.message.ends_with(": "))
      EXPECT_TRUE(message.starts_with(c.message)) << c.text << "\n" << message;
    else
      EXPECT_EQ(message, c.message) << c.text;
  }
}

// Files the fuzz target found faults with: each read or refused with a
// project file error, nothing else (under the sanitizers: no undefined
// behaviour either).
TEST(ProjectFile, RegressionFilesAreReadOrRefused) {
  const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_DATA) / "regressions/project_file";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(Message(text), "") << entry.path().filename();
    ++files;
  }
  EXPECT_GT(files, 0);
}

// The text as Windows editors save it: a UTF-8 byte order mark and CR LF
// line ends are taken; UTF-16 is refused by name.
TEST(ProjectFile, TakesWindowsTextAndRefusesUtf16) {
  const std::string text = "[sources]\r\nicon = \"图标.png\"\r\n[targets.flutter]\r\n";
  EXPECT_EQ(Message(text), "(read)");
  EXPECT_EQ(Message("\xEF\xBB\xBF" + text), "(read)");
  EXPECT_EQ(Message("\xEF\xBB\xBF[sources]\r\nicon = 1\r\n"), "velmora.toml:2: sources.icon: must be a string (a path)");
  for (const char* bom : {"\xFF\xFE", "\xFE\xFF"})
    EXPECT_EQ(Message(bom + std::string("[\0s", 3)), "velmora.toml:1: syntax: the file is UTF-16 text; a project file is UTF-8");
}

// Other than ASCII is refused outside strings and comments (before the
// TOML library, whose character tables misbehave on some such characters),
// and taken inside them.
TEST(ProjectFile, TakesOtherThanAsciiOnlyInStringsAndComments) {
  const std::string tail = "[targets.flutter]\n";
  EXPECT_EQ(Message("# 图标、标志\n[sources]\nicon = \"图标/λ.png\" # 说明。\n" + tail), "(read)");
  EXPECT_EQ(Message("[sources]\nicon = '''\nϻ'''\n" + tail), "(read)");
  EXPECT_EQ(Message("[sources]\nicon = \"\"\"a\\\n  b ϻ\"\"\"\n" + tail), "(read)");
  EXPECT_EQ(Message("[sources]\nicon = \"\"\"a\\\n  ϻ\"\"\"\n" + tail),
            "velmora.toml:2: syntax: a character other than ASCII right after a backslash and the spaces or line ends after it");
  EXPECT_EQ(Message("[sources]\nicon = \"a.png\" ϻ\n" + tail),
            "velmora.toml:2: syntax: a character other than ASCII outside a string or a comment");
  EXPECT_EQ(Message("[sources]\nicon = \"\"\"a\"\"\"\"\n、 = 1\n" + tail),
            "velmora.toml:3: syntax: a character other than ASCII outside a string or a comment");
  // A quote where no string may start does not open one (the parser reads
  // a malformed value on over it).
  for (const char* value : {"1x'ϻ'", "[1'ϻ']", "1979-05'ϻ'", "{a=1'ϻ'}", "+'ϻ'", "++=':++ϻ'", "1.'ϻ'"})
    EXPECT_EQ(Message(std::string("[sources]\nicon = ") + value + "\n" + tail),
              "velmora.toml:2: syntax: a character other than ASCII outside a string or a comment")
        << value;
  EXPECT_EQ(Message("[sources]\nicon='a.png'\n'ϻ' = 1\na.'ϻ' = 2\nb = ['ϻ', \"ϻ\",\n  'ϻ']\nc = {d = 'ϻ', e={f=\"ϻ\"}}\n" + tail),
            "velmora.toml:4: sources.a: unknown key");
  EXPECT_EQ(Message("[sources]\nicon = -%A(\".\"-ϻ\"\n" + tail),
            "velmora.toml:2: syntax: a character other than ASCII outside a string or a comment");
  EXPECT_EQ(Message(std::string("[sources]\nicon = 1\x02'a'\n") + tail),
            "velmora.toml:2: syntax: a control character (only tab and line ends are allowed)");
}

class ProjectFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("velmora-project-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "art");
    Touch("art/icon.png");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Touch(const std::string& name) { std::ofstream(root_ / name) << "x"; }
  std::string Check(std::string_view text) {
    try {
      CheckProjectFiles(ReadProjectFile(text), root_.string());
    } catch (const ProjectFileError& failure) {
      return failure.what();
    }
    return "(checked)";
  }
  std::filesystem::path root_;
};

TEST_F(ProjectFolder, PicturesMustBeFilesInsideTheProjectAlsoThroughLinks) {
  const std::string target = "[targets.electron]\n";
  EXPECT_EQ(Check("[sources]\nicon = \"art/icon.png\"\n" + target), "(checked)");
  EXPECT_EQ(Check("[sources]\nicon = \"art/missing.png\"\n" + target),
            "velmora.toml:2: sources.icon: 'art/missing.png' is not a file");
  EXPECT_EQ(Check("[sources]\nicon = \"art\"\n" + target), "velmora.toml:2: sources.icon: 'art' is not a file");
  std::filesystem::create_symlink("/etc/hostname", root_ / "art/outside.png");
  EXPECT_EQ(Check("[sources]\nicon = \"art/outside.png\"\n" + target),
            "velmora.toml:2: sources.icon: 'art/outside.png' leaves the project (through a link)");
  std::filesystem::create_directory_symlink("/tmp", root_ / "elsewhere");
  EXPECT_EQ(Check("[sources]\nicon = \"art/icon.png\"\n[targets.electron]\nfolder = \"elsewhere\"\n"),
            "velmora.toml:3: targets.electron.folder: 'elsewhere' leaves the project (through a link)");
}

// What init finds, by the files the frameworks' tools write.
TEST_F(ProjectFolder, InitFindsTheFrameworksByTheirFiles) {
  const struct {
    std::vector<std::pair<std::string, std::string>> files;
    std::string found;  // "framework:evidence ..."
  } cases[] = {
      {{{"src-tauri/tauri.conf.json", "{}"}, {"package.json", R"({"devDependencies": {"@tauri-apps/cli": "2"}})"}},
       "tauri:src-tauri/tauri.conf.json"},
      {{{"capacitor.config.ts", ""}, {"android/app/src/main/AndroidManifest.xml", "<manifest/>"}},
       "capacitor:capacitor.config.ts"},
      {{{"pubspec.yaml", "dependencies:\n  flutter:\n    sdk: flutter\n"}}, "flutter:pubspec.yaml"},
      {{{"pubspec.yaml", "dependencies:\n  path: ^1.8.0\n"}}, ""},  // a Dart package
      {{{"package.json", R"({"dependencies": {"electron": "39"}})"}}, "electron:package.json"},
      {{{"package.json", R"({"dependencies": {"react-native": "0.81"}})"}}, "react-native:package.json"},
      {{{"app.json", R"({"expo": {"name": "x"}})"}}, "react-native:app.json"},
      {{{"package.json", "not json"}}, ""},
      {{{"app/src/main/AndroidManifest.xml", "<manifest/>"}}, "android:app/src/main/AndroidManifest.xml"},
      {{{"Demo.xcodeproj/project.pbxproj", ""}}, "xcode:Demo.xcodeproj"},
      {{{"package.json", R"({"dependencies": {"electron": "39", "react-native": "0.81"}})"},
        {"Demo.xcodeproj/project.pbxproj", ""}},
       "electron:package.json react-native:package.json"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    for (const auto& [name, text] : c.files) {
      std::filesystem::create_directories((root_ / name).parent_path());
      std::ofstream(root_ / name) << text;
    }
    std::string found;
    for (const DetectedFramework& f : DetectFrameworks(root_.string()))
      found += (found.empty() ? "" : " ") + std::string(FrameworkTable(f.framework)) + ":" + f.evidence;
    EXPECT_EQ(found, c.found) << c.files.front().first;
  }
}

// init's file is read back as written: with every framework found, and
// with none (all targets commented out, which the reader refuses until one
// is named).
TEST(StarterFile, ReadsBackWithTheTargetsFound) {
  std::vector<DetectedFramework> all;
  for (const Framework f : kFrameworks) all.push_back({f, "evidence"});
  const Project p = ReadProjectFile(StarterProjectFile("assets/app icon.png", all));
  EXPECT_EQ(p.sources.icon.path, "assets/app icon.png");
  ASSERT_EQ(p.targets.size(), std::size(kFrameworks));
  for (const Target& t : p.targets) EXPECT_EQ(t.splash, WritesSplash(t.framework)) << FrameworkTable(t.framework);
  ASSERT_TRUE(p.splash);
  EXPECT_EQ(p.splash->logo.path, "assets/app icon.png");

  const Project desktop = ReadProjectFile(StarterProjectFile("icon.png", {{Framework::Tauri, "src-tauri/tauri.conf.json"}}));
  EXPECT_FALSE(desktop.splash);
  EXPECT_EQ(Message(StarterProjectFile("icon.png", {})).rfind("velmora.toml:", 0), 0u);

  // The outputs' keys it lists as comments read as they stand, once taken in.
  std::string keys = StarterProjectFile("icon.png", {{Framework::Flutter, "pubspec.yaml"}});
  for (const std::string_view key : {"# web-dark = ", "# android-notification = ", "# ico-sizes = "}) {
    const std::size_t at = keys.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    keys.erase(at, 2);
  }
  const Project flutter = ReadProjectFile(keys);
  ASSERT_TRUE(flutter.sources.webDark);
  EXPECT_FALSE(flutter.targets[0].androidNotification.empty());
  EXPECT_EQ(flutter.targets[0].icoSizes.size(), WindowsAppSizes.size());
}

}  // namespace
}  // namespace velmora::projects
