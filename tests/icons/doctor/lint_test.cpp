// velmora-cli --lint: each fault of a made-up picture gives its finding with
// its severity and nothing else, a clean picture gives none, the exit status
// follows the worst finding (and --strict), and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "graphics/png/image.h"
#include "icons/doctor/icon_checks.h"
#include "tests/icons/doctor/doctor_fixtures.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Disc;

struct Expected {
  const char* severity;  // "warning" or "error"
  const char* text;      // a part of the finding's line
};

struct LintCase {
  const char* name;
  std::function<RgbaImage()> master;
  const char* options;
  std::vector<Expected> findings;  // all of them, in any order
  int status;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

test::ProcessResult Lint(const RgbaImage& master, const std::string& options, const test::TempDir& dir) {
  test::WriteFile(dir.File("m.png"), test::RgbaPng(master));
  return test::RunCli("--lint " + options + " m.png", dir.Path());
}

TEST(Lint, EachFaultGivesItsFindingAndTheExitStatusFollowsTheWorst) {
  using test::kBlueInk, test::kClear, test::kRedInk, test::kWhiteInk;
  const std::vector<LintCase> cases = {
      {"clean", [] { return Disc(512, 512, 0.6, kBlueInk, kWhiteInk); }, "--ico a.ico --android and --padding 15", {}, 0},
      {"enlarged 2x", [] { return Disc(128, 128, 0.6, kBlueInk, kWhiteInk); }, "--ico a.ico",
       {{"error", "the picture is 128 x 128 but the run writes icons up to 256 x 256 (a.ico): they are enlarged 2x"}}, 1},
      {"enlarged a little", [] { return Disc(200, 200, 0.6, kBlueInk, kWhiteInk); }, "--ico a.ico",
       {{"warning", "enlarged 1.28x and look blocky"}}, 0},
      {"nearly square", [] { return Disc(270, 256, 0.6, kBlueInk, kWhiteInk); }, "--ico a.ico --sizes 16,32",
       {{"warning", "the picture is 270 x 256, not square: every icon stretches it to a square, narrowing it by 5 %"}},
       0},
      {"far from square", [] { return Disc(256, 512, 0.6, kBlueInk, kWhiteInk); }, "--ico a.ico --sizes 16,32",
       {{"error", "not square: every icon stretches it to a square, flattening it by 50 %"}}, 1},
      {"empty", [] { return Disc(64, 64, 0.5, kClear, kClear); }, "--ico a.ico --sizes 16,32",
       {{"error", "the picture is empty or fully transparent"}}, 1},
      // The Android set places a square opaque picture inside the safe
      // circle, and a round one on a transparent ground fills it.
      {"square and opaque on Android", [] { return Disc(512, 512, 0.95, kBlueInk, kRedInk); },
       "--android and --android-notification ic_stat_m",
       {}, 0},
      {"round on Android", [] { return Disc(512, 512, 1.0, kBlueInk, kClear); }, "--android and --background none",
       {}, 0},
      {"full square on macOS", [] { return Disc(1024, 1024, 0.5, kBlueInk, kWhiteInk); }, "--icns a.icns",
       {{"warning", "a.icns: macOS icon: content reaches outside"}}, 0},
      {"round on macOS", [] { return Disc(1024, 1024, 0.75, kBlueInk, kClear); }, "--icns a.icns --background none",
       {}, 0},
      {"full square on the macOS grid", [] { return Disc(1024, 1024, 0.5, kBlueInk, kWhiteInk); },
       "--icns a.icns --icns-shape macos --strict", {}, 0},
      {"macOS app icon set", [] { return Disc(1024, 1024, 0.5, kBlueInk, kWhiteInk); },
       "--macos mac --macos-shadow --strict", {}, 0},
      {"transparent for iOS", [] { return Disc(1024, 1024, 0.6, kBlueInk, kClear); }, "--ios ios",
       {{"warning", "AppIcon-1024.png: iOS app icon must be opaque, so the picture's transparent parts show #FFFFFF"}},
       0},
      {"transparent for iOS over a colour", [] { return Disc(1024, 1024, 0.6, kWhiteInk, kClear); },
       "--ios ios --background '#102030'", {{"warning", "transparent parts show #102030"}}, 0},
      {"full bleed on iOS", [] { return Disc(1024, 1024, 1.2, kBlueInk, kRedInk); }, "--ios ios",
       {{"warning", "iOS app icon: content reaches outside"}}, 0},
      // iOS rounds the corners of app and home screen icons itself: a picture that
      // fills the square (no ground at its edge) loses them as Apple means
      // it to, while a shape on a ground that runs into them is cut.
      {"square opaque picture on the web", [] { return test::Photo(512); }, "--web site", {}, 0},
      {"square opaque picture on iOS", [] { return test::Photo(1024); }, "--ios ios --ios-legacy", {}, 0},
      {"shape in the touch icon's corners", [] { return test::Square(512, 0.95, kBlueInk, kRedInk); }, "--web site",
       {{"warning", "site/apple-touch-icon.png: iOS home screen icon: content reaches outside"}}, 0},
      {"thin lines at 16 px", [] { return test::Lines(512, 4, 24); }, "--ico a.ico --sizes 16,256 --filter lanczos",
       {{"warning", "detail is lost at 16 x 16: with the lanczos filter the 16 px icon keeps"}}, 0},
      {"thin lines kept at 128 px", [] { return test::Lines(512, 4, 24); }, "--ico a.ico --sizes 128,256 --filter lanczos",
       {}, 0},
      {"dark on transparent", [] { return Disc(256, 256, 0.7, {10, 10, 10, 255}, kClear); },
       "--ico a.ico --background none", {{"warning", "a.ico: too dark to read on dark grounds: only 0 %"}}, 0},
      {"light on transparent", [] { return Disc(256, 256, 0.7, {250, 250, 240, 255}, kClear); },
       "--ico a.ico --background none", {{"warning", "a.ico: too light to read on light grounds"}}, 0},
      {"light on its own dark ground", [] { return Disc(256, 256, 0.7, {250, 250, 240, 255}, kClear); },
       "--ico a.ico --background '#203040'", {}, 0},
      // A layered Apple icon's layer lies on the document's fill: the
      // background colour, or the system's light and dark grounds.
      {"light layer on its own fill", [] { return Disc(1024, 1024, 0.7, {250, 250, 240, 255}, kClear); },
       "--apple-icon App.icon --background '#203040'", {}, 0},
      {"light layer on the system's grounds", [] { return Disc(1024, 1024, 0.7, {250, 250, 240, 255}, kClear); },
       "--apple-icon App.icon --background none",
       {{"warning", "App.icon/Assets/foreground.png: too light to read on light grounds"}}, 0},
  };
  for (const LintCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const test::ProcessResult r = Lint(c.master(), c.options, dir);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    EXPECT_EQ(lines.size(), c.findings.size()) << r.out;
    for (const Expected& e : c.findings) {
      bool found = false;
      for (const std::string& line : lines)
        found = found || (line.starts_with(std::string(e.severity) + ": ") && line.find(e.text) != std::string::npos);
      EXPECT_TRUE(found) << e.severity << ": ..." << e.text << "\nin:\n" << r.out;
    }
    EXPECT_NE(r.err.find("velmora-cli: linted "), std::string::npos) << r.err;
  }
}

TEST(Lint, StrictFailsOnWarningsAndQuietKeepsOnlyWhatFails) {
  const RgbaImage slightlySmall = Disc(200, 200, 0.6, test::kBlueInk, test::kWhiteInk);
  const RgbaImage clean = Disc(256, 256, 0.6, test::kBlueInk, test::kWhiteInk);
  struct Run {
    const RgbaImage* master;
    const char* options;
    int status;
    bool printsWarning;
  };
  const Run runs[] = {
      {&slightlySmall, "--ico a.ico", 0, true},
      {&slightlySmall, "--ico a.ico --strict", 1, true},
      {&slightlySmall, "--ico a.ico --quiet", 0, false},
      {&slightlySmall, "--ico a.ico --strict --quiet", 1, true},
      {&clean, "--ico a.ico --strict", 0, false},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.options);
    test::TempDir dir;
    const test::ProcessResult r = Lint(*run.master, run.options, dir);
    EXPECT_EQ(r.status, run.status) << r.out << r.err;
    EXPECT_EQ(r.out.starts_with("warning: m.png: "), run.printsWarning) << r.out;
  }
}

TEST(Lint, WritesNothingAndRefusesWhatItCannotMean) {
  test::TempDir dir;
  const test::ProcessResult r = Lint(Disc(64, 64, 0.6, test::kBlueInk, test::kWhiteInk),
                                     "--ico a.ico --icns a.icns --android and --ios ios --preset osx", dir);
  EXPECT_EQ(r.status, 1) << r.err;  // a 64 px picture for 1024 px icons
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"m.png"});

  const std::pair<const char*, const char*> usage[] = {
      {"--strict --ico a.ico m.png", "--strict needs --lint"},
      {"--lint --check m.png", "--lint and --check exclude each other"},
      {"--dry-run --lint m.png", "--dry-run and --lint exclude each other"},
  };
  for (const auto& [options, message] : usage) {
    const test::ProcessResult u = test::RunCli(options, dir.Path());
    EXPECT_EQ(u.status, 2) << options;
    EXPECT_NE(u.err.find(message), std::string::npos) << u.err;
  }
}

// Icons no option of this program writes wrongly, given to the checks
// directly: a store's opaque icon with transparency is an error, a
// maskable web icon's or an adaptive layer's content outside its circle a
// warning.
TEST(Lint, IconsTheStoresRefuseAndShapesTheyCut) {
  const RgbaImage opaque = Disc(64, 64, 0.6, test::kBlueInk, test::kWhiteInk);
  const RgbaImage seeThrough = Disc(64, 64, 0.6, test::kBlueInk, test::kClear);
  const RgbaImage fullBleed = test::Square(64, 0.95, test::kBlueInk, test::kRedInk);
  TPngImage picture;
  picture.LoadFromBytes(test::RgbaPng(opaque));
  IconRenderer renderer(picture, ResampleFilter::Box);
  struct Case {
    const char* path;
    const RgbaImage* icon;
    const char* finding;  // empty: none
  };
  const Case cases[] = {
      {"ios/AppIcon.appiconset/AppIcon-64.png", &seeThrough, "error: ios/AppIcon.appiconset/AppIcon-64.png: iOS app icon with transparent pixels"},
      {"web/apple-touch-icon.png", &seeThrough, "error: web/apple-touch-icon.png: iOS home screen icon with transparent pixels"},
      {"ios/AppIcon.appiconset/AppIcon-dark-64.png", &seeThrough, ""},
      {"ios/AppIcon.appiconset/AppIcon-64.png", &opaque, ""},
      {"web/icon-maskable-512.png", &opaque, ""},
      {"web/icon-maskable-512.png", &fullBleed, "warning: web/icon-maskable-512.png: web maskable icon: content reaches outside"},
      {"and/res/mipmap-hdpi/ic_launcher_round.png", &fullBleed, "warning: and/res/mipmap-hdpi/ic_launcher_round.png: Android round icon"},
      {"and/res/mipmap-hdpi/ic_launcher_foreground.png", &fullBleed,
       "warning: and/res/mipmap-hdpi/ic_launcher_foreground.png: Android adaptive icon: content reaches outside"},
      {"and/res/mipmap-hdpi/ic_launcher_round.png", &opaque, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.finding);
    const std::vector<ShownIcon> icons = {{c.path, *c.icon}};
    std::string text;
    for (const Finding& f : CheckIcons(&picture, "m.png", renderer, "box", icons))
      if (f.text.find("dark grounds") == std::string::npos && f.text.find("light grounds") == std::string::npos)
        text += std::string(SeverityName(f.severity)) + ": " + f.text + "\n";
    if (*c.finding == '\0')
      EXPECT_EQ(text, "");
    else
      EXPECT_TRUE(text.starts_with(c.finding)) << text;
  }
}

}  // namespace
}  // namespace velmora
