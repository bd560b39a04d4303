// velmora-cli --preview: one row per icon the run writes, whatever output
// holds it; each icon at its real size and enlarged; the files themselves
// unchanged by drawing the sheet.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/picture.h"
#include "icons/doctor/preview_sheet.h"
#include "icons/doctor/shown_icons.h"
#include "icons/generate.h"
#include "icons/presets.h"
#include "tests/icons/doctor/doctor_fixtures.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kRed[3] = {220, 30, 30};

bool IsRed(const test::Decoded& sheet, int x, int y) {
  const std::uint8_t* p = &sheet.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(sheet.width) +
                                         static_cast<std::size_t>(x)) * 3];
  return p[0] == kRed[0] && p[1] == kRed[1] && p[2] == kRed[2];
}

// Red pixels in one picture cell of a row of the sheet.
int RedInCell(const test::Decoded& sheet, int row, int column) {
  const int left = PreviewSheet::kLabelWidth + column * (PreviewSheet::kCell + PreviewSheet::kGap);
  const int top = PreviewSheet::kHeaderHeight + row * PreviewSheet::kRowHeight + PreviewSheet::kGap / 2;
  int red = 0;
  for (int y = top; y < top + PreviewSheet::kCell; ++y)
    for (int x = left; x < left + PreviewSheet::kCell; ++x) red += IsRed(sheet, x, y);
  return red;
}

TEST(Preview, EveryIconOfEveryFileHasItsRowAtRealSizeAndEnlarged) {
  // A plain red square: every icon is red throughout, so each cell's red
  // pixels tell the size it is drawn at.
  test::TempDir dir;
  test::WriteFile(dir.File("m.png"), test::RgbaPng(test::MakePicture(64, 64, [](int, int, std::uint8_t* p) {
                    p[0] = kRed[0], p[1] = kRed[1], p[2] = kRed[2], p[3] = 255;
                  })));
  const test::ProcessResult r =
      test::RunCli("--preview sheet/p.png --ico a.ico --sizes 16,48 --icns a.icns --ios ios m.png", dir.Path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("sheet/p.png\n"), std::string::npos) << r.out;

  // The .ico's 2 sizes, the .icns's 7 distinct ones (16 to 1024), the iOS
  // set's 1024 icon in its light, dark and tinted appearances; Contents.json
  // holds none.
  const int rows = 2 + 7 + 3;
  const test::Decoded sheet = test::DecodeWithLibpng(test::ReadFile(dir.File("sheet/p.png")));
  EXPECT_EQ(sheet.width, PreviewSheet::kWidth);
  EXPECT_EQ(sheet.height, PreviewSheet::kHeaderHeight + rows * PreviewSheet::kRowHeight + PreviewSheet::kGap);
  ASSERT_EQ(sheet.channels, 3);

  struct Row {
    int row, realSize, zoomed;  // red pixels along one edge in the 1:1 and zoom cells
  };
  const Row expected[] = {
      {0, 16, 128},     // a.ico 16: 1:1, and 8x
      {1, 48, 96},      // a.ico 48: 2x
      {2, 16, 128},     // a.icns 16
      {8, 128, 128},    // a.icns 1024, reduced to the cell
      {9, 128, 128},    // AppIcon-1024.png
  };
  for (const Row& e : expected) {
    SCOPED_TRACE(e.row);
    EXPECT_EQ(RedInCell(sheet, e.row, 0), e.realSize * e.realSize);  // light ground
    EXPECT_EQ(RedInCell(sheet, e.row, 1), e.realSize * e.realSize);  // dark ground
    EXPECT_EQ(RedInCell(sheet, e.row, 2), e.zoomed * e.zoomed);
    // The circle keeps about pi/4 of the square; the rounded square and the
    // squircle keep more, but not the corners.
    const double square = static_cast<double>(e.zoomed) * e.zoomed;
    const int circle = RedInCell(sheet, e.row, 4), rounded = RedInCell(sheet, e.row, 5),
              squircle = RedInCell(sheet, e.row, 6);
    EXPECT_NEAR(circle / square, 3.14159 / 4, 0.02);
    for (const int kept : {rounded, squircle}) {
      EXPECT_GT(kept, circle);
      EXPECT_LT(kept, square);
    }
  }
}

TEST(Preview, TheSetWrittenBesideASheetIsTheWindowsByteForByte) {
  // With a sheet the set goes through the planned files instead of the
  // window's own generation; its bytes must not change.
  const std::string master = test::DataPath("pngsuite/basn6a08.png");
  test::TempDir window, cli;
  const auto picture = LoadPicture(master);
  TSurface work;
  GenerateIconSet(*picture, window.Path() + "/", PresetSizes(Preset::Osx), work);
  fs::copy_file(master, cli.File("m.png"));
  const test::ProcessResult r = test::RunCli("--preset osx --preview p.png m.png", cli.Path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const int n : PresetSizes(Preset::Osx)) {
    const std::string name = std::to_string(n) + "x" + std::to_string(n) + ".png";
    EXPECT_EQ(test::ReadFile(cli.File(name)), test::ReadFile(window.File(name))) << name;
  }
  EXPECT_EQ(test::DecodeWithLibpng(test::ReadFile(cli.File("p.png"))).height,
            PreviewSheet::kHeaderHeight + static_cast<int>(PresetSizes(Preset::Osx).size()) * PreviewSheet::kRowHeight +
                PreviewSheet::kGap);
}

TEST(Preview, IconsInAFileAreFoundByContent) {
  // An .ico of three entries, a PNG, and text: the icons each holds.
  test::TempDir dir;
  test::WriteFile(dir.File("m.png"), test::RgbaPng(test::Disc(64, 64, 0.6, test::kBlueInk, test::kClear)));
  ASSERT_EQ(test::RunCli("--ico a.ico --sizes 16,24,32 --android and m.png", dir.Path()).status, 0);
  std::vector<int> widths;
  for (const RgbaImage& icon : IconsInFile(test::ReadFile(dir.File("a.ico")))) widths.push_back(icon.width);
  EXPECT_EQ(widths, (std::vector<int>{16, 24, 32}));
  const auto png = IconsInFile(test::ReadFile(dir.File("and/res/mipmap-mdpi/ic_launcher.png")));
  ASSERT_EQ(png.size(), 1u);
  EXPECT_EQ(png[0].width, 48);
  EXPECT_TRUE(IconsInFile(test::ReadFile(dir.File("and/res/mipmap-anydpi-v26/ic_launcher.xml"))).empty());
}

}  // namespace
}  // namespace velmora
