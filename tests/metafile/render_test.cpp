// Renders every metafile of tests/data/metafile into the build folder as a
// 256 x 256 PNG (metafile_renders/<name>.png) for a person to look at, and
// checks that each one draws something within its square.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/metafile.h"
#include "graphics/png_writer.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

TEST(MetafileRender, SamplesToPng) {
  const std::filesystem::path out = std::filesystem::path(VELMORA_BINARY_DIR) / "metafile_renders";
  std::filesystem::create_directories(out);
  int rendered = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::DataPath("metafile"))) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".emf" && ext != ".wmf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TMetafile picture;
    picture.LoadFromBytes(test::ReadFile(entry.path().string()));
    TSurface surface(256, 256);
    picture.StretchDraw(surface);
    SavePngFile(surface, (out / (entry.path().filename().string() + ".png")).string());
    int inked = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) inked += !(surface.Pixel(x, y) == kWhite);
    EXPECT_GT(inked, 256) << "the picture drew almost nothing";
    ++rendered;
  }
  EXPECT_GE(rendered, 4);
}

}  // namespace
}  // namespace velmora
