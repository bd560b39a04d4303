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
  // On Linux both folder rules take "/" alone.
  for (const auto& [name, folder] : cases) {
    EXPECT_EQ(WindowFolderOf(name), folder) << name;
    EXPECT_EQ(SystemFolderOf(name), folder) << name;
  }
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

// Content is the first row's whose test passes, whatever the file's name:
// PNG, bitmap and icon content its own kind's (though the content kind reads
// it too), TIFF, JPEG and GIF the content kind's, WebP its own, and metafile
// and SVG content no row's (SVG is the drawing entry's). Every row that takes
// content reads it, and what the content kind takes it loads.
TEST(KindRegistry, ContentDecidesTheKind) {
  const struct {
    const char* file;
    std::string_view row;  // empty: none
    bool drawing;
  } samples[] = {
      {"pngsuite/basn2c08.png", "png", false}, {"bmpsuite/g/pal8.bmp", "bmp", false},
      {"ico/smile.ico", "ico", false},         {"tiff/hpredict.tiff", "content", false},
      {"masters/photo.jpg", "content", false}, {"masters/tiles.gif", "content", false},
      {"masters/disc.webp", "webp", false},    {"metafile/drawing.emf", "", false},
      {"masters/logo.svg", "", true},
  };
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.file);
    const test::Bytes bytes = test::ReadFile(test::DataPath(sample.file));
    const PictureKindInfo* kind = KindOfContent(bytes);
    EXPECT_EQ(kind ? kind->name : "", sample.row);
    EXPECT_EQ(SvgDrawingKind().contentTest(bytes), sample.drawing);
    if (!kind) continue;
    EXPECT_GT(LoadPictureContent(kind->kind, bytes)->Width(), 0);
    if (kind->kind == PictureKind::WebP) continue;
    TWICImage content;
    EXPECT_NO_THROW(content.LoadFromBytes(bytes));
    EXPECT_GT(content.Width(), 0);
  }
}

// The signatures of the kinds found by content alone. SVG text may open
// with a byte order mark, white space, a declaration or a comment, but it
// starts with "<", and its element opens within the first 4 KiB.
TEST(KindRegistry, SvgAndWebPSignatures) {
  const std::string farElement = "<!--" + std::string(4096, ' ') + "--><svg/>";
  const std::pair<std::string, std::string_view> cases[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "svg"},
      {"\xEF\xBB\xBF \r\n\t<?xml version=\"1.0\"?><svg/>", "svg"},
      {"<!-- drawn by hand --><svg/>", "svg"},
      {"hello <svg/>", ""},
      {"<html><body></body></html>", ""},
      {farElement, ""},
      {"", ""},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
      {std::string("RIFF\x10\0\0\0WEBP", 12), "webp"},
      {std::string("RIFF\x10\0\0\0WEB", 11), ""},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), ""},
  };
  for (const auto& [text, expected] : cases) {
    const test::Bytes bytes(text.begin(), text.end());
    const PictureKindInfo* kind = KindOfContent(bytes);
    const std::string_view found = SvgDrawingKind().contentTest(bytes) ? "svg" : kind ? kind->name : "";
    EXPECT_EQ(found, expected) << text.substr(0, 40);
  }
}

// The window never chooses a kind by an extension its files only carry.
TEST(KindRegistry, ContentOnlyKindsHaveNoWindowExtension) {
  for (const PictureKindInfo& info : PictureKinds())
    for (const std::string_view ext : info.contentOnlyExtensions) EXPECT_FALSE(KindForExtension(ext)) << ext;
  for (const std::string_view ext : SvgDrawingKind().extensions) EXPECT_FALSE(KindForExtension(ext)) << ext;
  EXPECT_EQ(LoadFailure("picture.webp"), "Unknown picture file extension (.webp)");
}

}  // namespace
}  // namespace velmora
