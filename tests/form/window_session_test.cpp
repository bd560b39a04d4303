// The window session without a toolkit: what both windows call when a file
// is opened, "一键生成" is pressed or a link is followed, the failure runner
// of their handlers, and the label sizing rule both windows apply.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/window_session.h"
#include "graphics/core/errors.h"
#include "tests/support/test_support.h"

namespace velmora::form {
namespace {

namespace fs = std::filesystem;

test::Bytes Picture(int width, int height) {
  return test::SimplePng(width, height, 2, test::Bytes(static_cast<std::size_t>(width * height * 3), 120));
}

struct Recorded {
  std::vector<std::string> lines;
  std::vector<std::pair<int, int>> workSizes;
  bool written = false;
};

// Generates with a sink and a work-size handler that record what they get.
bool Generate(WindowSession& session, Recorded& run) {
  GenerationSink sink;
  sink.log = [&run](std::string_view line) { run.lines.emplace_back(line); };
  return session.Generate(sink, [&run](int width, int height) { run.workSizes.emplace_back(width, height); });
}

TEST(WindowSession, StartsEmptyWithTheTablesCheckedPresetAndHasNothingToGenerate) {
  WindowSession session;
  EXPECT_EQ(session.Picture(), nullptr);
  EXPECT_EQ(session.OutputFolder(), "");
  EXPECT_EQ(session.ChosenPreset(), std::optional<Preset>(Preset::Windows));
  Recorded run;
  EXPECT_FALSE(Generate(session, run));
  EXPECT_TRUE(run.lines.empty());
  EXPECT_TRUE(run.workSizes.empty());
}

TEST(WindowSession, AFailedOpenKeepsTheEarlierPictureAndFolder) {
  const test::TempDir dir;
  fs::create_directories(dir.File("earlier"));
  fs::create_directories(dir.File("later"));
  test::WriteFile(dir.File("earlier/pic.png"), Picture(5, 5));
  test::WriteFile(dir.File("later/damaged.png"), test::Bytes{'n', 'o', 't'});
  test::WriteFile(dir.File("later/photo.JPG"), Picture(2, 2));
  WindowSession session;
  session.OpenFile(dir.File("earlier/pic.png"));
  ASSERT_NE(session.Picture(), nullptr);
  const TGraphic* earlier = session.Picture().get();
  EXPECT_EQ(session.OutputFolder(), dir.File("earlier/"));

  struct Case {
    const char* name;
    const char* message;  // the start of the error text
  };
  const Case cases[] = {
      {"later/damaged.png", "The file being read is not a valid"},
      {"later/photo.JPG", "Unknown picture file extension (.JPG)"},
      {"later/missing.png", "Cannot open file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      session.OpenFile(dir.File(c.name));
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& failure) {
      EXPECT_EQ(ErrorText(failure).rfind(c.message, 0), 0u) << ErrorText(failure);
    }
    EXPECT_EQ(session.Picture().get(), earlier);
    EXPECT_EQ(session.OutputFolder(), dir.File("earlier/"));
  }
}

TEST(WindowSession, GeneratesTheChosenPresetAndSizesTheWorkImage) {
  const test::TempDir dir;
  test::WriteFile(dir.File("app.png"), Picture(3, 2));
  WindowSession session;
  session.OpenFile(dir.File("app.png"));
  session.ChoosePreset(Preset::Android);
  Recorded run;
  ASSERT_TRUE(Generate(session, run));
  EXPECT_EQ(run.lines, (std::vector<std::string>{"36*36", "48*48", "72*72", "96*96", "144*144"}));
  EXPECT_EQ(run.workSizes, (std::vector<std::pair<int, int>>{{144, 144}}));
  for (const int n : AndroidSizes) EXPECT_TRUE(fs::exists(IconFileName(dir.File(""), n))) << n;
  EXPECT_FALSE(fs::exists(dir.File("16x16.png")));

  // No radio button checked: nothing is written, yet there was something to
  // generate from, so no information box either.
  session.ChoosePreset(std::nullopt);
  Recorded none;
  EXPECT_TRUE(Generate(session, none));
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(none.workSizes, (std::vector<std::pair<int, int>>{{144, 144}}));
}

TEST(WindowSession, AFailingGenerationStillSizesTheWorkImageAndPropagates) {
  const test::TempDir dir;
  test::WriteFile(dir.File("app.png"), Picture(3, 3));
  fs::create_directories(dir.File("32x32.png"));  // the file for 32 cannot be created
  WindowSession session;
  session.OpenFile(dir.File("app.png"));
  Recorded run;
  EXPECT_THROW(Generate(session, run), EFCreateError);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"16*16", "32*32"}));
  EXPECT_EQ(run.workSizes, (std::vector<std::pair<int, int>>{{32, 32}}));
}

TEST(WindowSession, APictureWithoutFolderHasNothingToGenerate) {
  const test::TempDir dir;
  test::WriteFile(dir.File("bare.png"), Picture(2, 2));
  const fs::path previous = fs::current_path();
  fs::current_path(dir.Path());
  WindowSession session;
  session.OpenFile("bare.png");
  fs::current_path(previous);
  EXPECT_NE(session.Picture(), nullptr);
  EXPECT_EQ(session.OutputFolder(), "");
  Recorded run;
  EXPECT_FALSE(Generate(session, run));
  EXPECT_TRUE(run.workSizes.empty());
}

TEST(WindowSession, LinkAddressJoinsPrefixProductCodeAndVersionAsTheyAre) {
  EXPECT_EQ(WindowSession::LinkAddress("https://h.example/?v=", "2.5 b&c"), "https://h.example/?v=Tavrelo2.5 b&c");
  EXPECT_EQ(WindowSession::LinkAddress("", ""), "Tavrelo");
}

TEST(RunHandler, ShowsWhatEscapesAndNothingElse) {
  std::vector<std::string> shown;
  const auto show = [&shown](const std::string& text) { shown.push_back(text); };
  RunHandler([] {}, show);
  RunHandler([] { throw EInvalidGraphic("Bitmap image is not valid"); }, show);
  RunHandler([] { throw std::runtime_error(""); }, show);
  RunHandler([] { throw 7; }, show);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "Bitmap image is not valid.");
  EXPECT_EQ(shown[1], ErrorText(std::runtime_error("")));
  EXPECT_EQ(shown[2], "Unknown failure.");
}

TEST(LabelRect, WidensOnlyForALongWordAndGrowsWithItsLines) {
  // Every character 10 pixels wide; lines of 20 pixels, one per 100 pixels
  // of text at the width.
  const auto wordWidth = [](std::string_view word) { return static_cast<int>(word.size()) * 10; };
  struct Case {
    const char* text;
    Rect expected;
  };
  const Rect row{168, 120, 152, 16};
  const Case cases[] = {
      {"www.tavrelo.example", {168, 120, 191, 20}},  // one word of 190 pixels, one more for the caret
      {"short words only", {168, 120, 152, 40}},     // wraps within the row's width
      {"", {168, 120, 152, 16}},                     // the row's height at least
      {"  two  spaces  ", {168, 120, 152, 20}},      // empty words are no words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string_view text = c.text;
    const Rect got = LabelRect(row, text, wordWidth, [&text](int width) {
      const int pixels = static_cast<int>(text.size()) * 10;
      return pixels == 0 ? 0 : 20 * ((pixels + width - 1) / width);
    });
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
  }
}

}  // namespace
}  // namespace velmora::form
