// The load rules: kind by extension alone, the open failure, the folder part;
// the registry of picture kinds they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "graphics/content/image.h"
#include "graphics/core/errors.h"
#include "graphics/kinds.h"
#include "graphics/picture.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

TEST(LoadRules, Extension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/art/app.png", "png"}, {"app.tar.PNG", "PNG"},  {"/old.pics/file", ""},  {"noext", ""},
      {"trailing.", ""},       {"a\\b.c\\d.ico", "ico"}, {"C:app.png", "png"},   {"/dir.d/.hidden", "hidden"},
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(ExtensionOf(name), ext) << name;
  for (const char* ext : {"png", "PNG", "bmp", "ico", "emf", "WMF", "tif", "Tiff"}) EXPECT_TRUE(KindForExtension(ext)) << ext;
  for (const char* ext : {"jpg", "gif", "", "pngx", "tiff "}) EXPECT_FALSE(KindForExtension(ext)) << ext;
}

TEST(LoadRules, FolderPartUsesSlashOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"/icons/app.png", "/icons/"}, {"app.png", ""}, {"rel/app.png", "rel/"},
      {"C:app.png", ""},             {"C:\\Icons\\app.png", ""}, {"/", "/"},
  };
  for (const auto& [name, folder] : cases) EXPECT_EQ(FolderOf(name), folder) << name;
}

std::string LoadFailure(const std::string& name) {
  try {
    LoadPicture(name);
  } catch (const std::exception& e) {
    return ErrorText(e);
  }
  return "loaded";
}

TEST(LoadRules, Failures) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("folder.png"));
  std::filesystem::create_directory(dir.File("folder"));
  test::WriteFile(dir.File("empty.png"), {});
  test::WriteFile(dir.File("photo.JPG"), test::Bytes{0xFF, 0xD8});
  const std::string header = std::string(EPNGInvalidFileHeader::Message) + ".";
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("photo.JPG"), "Unknown picture file extension (.JPG)"},
      {dir.File("missing.JPG"), "Unknown picture file extension (.JPG)"},
      {dir.File("noext"), "Unknown picture file extension (.)"},
      {dir.File("folder"), "Unknown picture file extension (.)"},
      {"", "Unknown picture file extension (.)"},
      {dir.File("missing.png"), "Cannot open file \"" + dir.File("missing.png") + "\". No such file or directory."},
      {dir.File("folder.png"), "Cannot open file \"" + dir.File("folder.png") + "\". Is a directory."},
      {dir.File("empty.png"), header},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(LoadFailure(name), text) << name;

  // The open failure names the absolute path of a relative name.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  EXPECT_EQ(LoadFailure("./sub/../missing.png"),
            "Cannot open file \"" + dir.File("missing.png") + "\". No such file or directory.");
  std::filesystem::current_path(cwd);
}

TEST(LoadRules, KindComesFromTheNameAlone) {
  test::TempDir dir;
  const test::Bytes png = test::ReadFile(test::DataPath("pngsuite/basn2c08.png"));
  test::WriteFile(dir.File("LOGO.PNG"), png);
  test::WriteFile(dir.File("logo.bmp"), png);
  test::WriteFile(dir.File("bitmap.png"), test::Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0});
  const auto picture = LoadPicture(dir.File("LOGO.PNG"));
  EXPECT_EQ(picture->Width(), 32);
  EXPECT_EQ(LoadFailure(dir.File("logo.bmp")), "Bitmap image is not valid.");
  EXPECT_EQ(LoadFailure(dir.File("bitmap.png")), std::string(EPNGInvalidFileHeader::Message) + ".");
}

// Every extension of a row leads to that row, in any letter case; an
// extension listed twice would leave the later row unreachable.
TEST(KindRegistry, EachExtensionLeadsToItsOwnKind) {
  for (const PictureKindInfo& info : PictureKinds()) {
    EXPECT_EQ(&KindInfo(info.kind), &info) << info.name;
    EXPECT_EQ(KindNamed(info.name), &info) << info.name;
    for (const std::string_view ext : info.extensions) {
      std::string upper(ext);
      for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
      EXPECT_EQ(KindForExtension(ext), info.kind) << ext;
      EXPECT_EQ(KindForExtension(upper), info.kind) << upper;
    }
  }
}

// A kind with a content test is one the content kind reads: its sample
// passes its own test and no other kind's, and loads as content.
TEST(KindRegistry, ContentTestsAreWhatTheContentKindReads) {
  const std::pair<std::string_view, const char*> samples[] = {
      {"png", "pngsuite/basn2c08.png"}, {"bmp", "bmpsuite/g/pal8.bmp"}, {"ico", "ico/smile.ico"}};
  for (const PictureKindInfo& info : PictureKinds()) {
    if (info.contentTest == nullptr) continue;
    SCOPED_TRACE(std::string(info.name));
    const auto sample = std::find_if(std::begin(samples), std::end(samples),
                                     [&](const auto& s) { return s.first == info.name; });
    ASSERT_NE(sample, std::end(samples)) << "no sample file for this kind";
    const test::Bytes bytes = test::ReadFile(test::DataPath(sample->second));
    for (const PictureKindInfo& other : PictureKinds()) {
      if (other.contentTest != nullptr) {
        EXPECT_EQ(other.contentTest(bytes), &other == &info) << other.name;
      }
    }
    TWICImage content;
    EXPECT_NO_THROW(content.LoadFromBytes(bytes));
    EXPECT_GT(content.Width(), 0);
  }
}

}  // namespace
}  // namespace velmora
