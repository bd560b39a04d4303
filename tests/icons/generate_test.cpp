// Icon set generation: files, order, log lines, first failure stops the run.
#include "icons/generate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/core/errors.h"
#include "graphics/png/image.h"
#include "graphics/png/writer.h"
#include "icons/presets.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using test::Bytes;

TPngImage RgbaPicture(int w, int h) {
  Bytes samples;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      samples.insert(samples.end(), {static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h), 90,
                                     static_cast<std::uint8_t>((x + y) * 7)});
  TPngImage image;
  image.LoadFromBytes(test::SimplePng(w, h, 6, samples));
  return image;
}

struct Recorder {
  std::vector<std::string> log, written;
  GenerationSink Sink() {
    return {[this](std::string_view l) { log.emplace_back(l); }, [this](const std::string& f) { written.push_back(f); }};
  }
};

TEST(Presets, TablesInOrder) {
  EXPECT_EQ(std::vector<int>(WindowsSizes.begin(), WindowsSizes.end()), (std::vector<int>{16, 32, 48, 256}));
  EXPECT_EQ(std::vector<int>(OsxSizes.begin(), OsxSizes.end()), (std::vector<int>{16, 32, 128, 256, 512, 1024}));
  EXPECT_EQ(std::vector<int>(AndroidSizes.begin(), AndroidSizes.end()), (std::vector<int>{36, 48, 72, 96, 144}));
  EXPECT_EQ(std::vector<int>(IPhoneSizes.begin(), IPhoneSizes.end()),
            (std::vector<int>{29, 40, 57, 58, 60, 80, 87, 114, 120, 180}));
  EXPECT_EQ(std::vector<int>(IPadSizes.begin(), IPadSizes.end()),
            (std::vector<int>{29, 40, 50, 58, 72, 76, 80, 100, 144, 152}));
  for (Preset p : kAllPresets) EXPECT_EQ(PresetByName(PresetName(p)), p);
  EXPECT_FALSE(PresetByName("Windows"));
}

TEST(Generate, WritesEverySizeInOrderWithItsLogLine) {
  test::TempDir dir;
  const TPngImage picture = RgbaPicture(100, 60);
  Recorder r;
  TSurface work;
  GenerateIconSet(picture, dir.Path() + "/", IPhoneSizes, work, r.Sink());
  std::vector<std::string> expectedLog, expectedFiles;
  for (int n : IPhoneSizes) {
    expectedLog.push_back(std::to_string(n) + "*" + std::to_string(n));
    expectedFiles.push_back(dir.File(std::to_string(n) + "x" + std::to_string(n) + ".png"));
  }
  EXPECT_EQ(r.log, expectedLog);
  EXPECT_EQ(r.written, expectedFiles);
  // Each file is the picture drawn over white at that size; the work surface
  // keeps the last one.
  for (int n : IPhoneSizes) {
    TSurface expected(n, n);
    picture.StretchDraw(expected);
    const Bytes file = test::ReadFile(dir.File(std::to_string(n) + "x" + std::to_string(n) + ".png"));
    EXPECT_EQ(file, EncodePng(expected)) << n;
    EXPECT_EQ(test::DecodeWithLibpng(file).pixels, expected.Pixels()) << n;
  }
  EXPECT_EQ(work.Width(), 180);
  EXPECT_EQ(work.Height(), 180);
}

TEST(Generate, RunsAreRepeatableAndReplaceFiles) {
  test::TempDir dir;
  const TPngImage picture = RgbaPicture(300, 300);
  TSurface work;
  test::WriteFile(dir.File("16x16.png"), Bytes{1, 2, 3});
  GenerateIconSet(picture, dir.Path() + "/", OsxSizes, work);
  const Bytes first = test::ReadFile(dir.File("1024x1024.png"));
  const Bytes small = test::ReadFile(dir.File("16x16.png"));
  EXPECT_GT(small.size(), 3u);
  GenerateIconSet(picture, dir.Path() + "/", WindowsSizes, work);
  GenerateIconSet(picture, dir.Path() + "/", OsxSizes, work);
  EXPECT_EQ(test::ReadFile(dir.File("1024x1024.png")), first);
  EXPECT_EQ(test::ReadFile(dir.File("16x16.png")), small);
}

TEST(Generate, FirstFailureStopsTheRunAndKeepsWhatWasWritten) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("48x48.png"));
  const TPngImage picture = RgbaPicture(20, 20);
  Recorder r;
  TSurface work;
  try {
    GenerateIconSet(picture, dir.Path() + "/", WindowsSizes, work, r.Sink());
    FAIL() << "no failure";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(ErrorText(e), "Cannot create file \"" + dir.File("48x48.png") + "\". Is a directory.");
  }
  EXPECT_EQ(r.log, (std::vector<std::string>{"16*16", "32*32", "48*48"}));
  EXPECT_EQ(r.written.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(dir.File("16x16.png")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("32x32.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("256x256.png")));
}

TEST(Generate, FileNames) {
  EXPECT_EQ(IconFileName("/art/", 16), "/art/16x16.png");
  EXPECT_EQ(IconFileName("", 1024), "1024x1024.png");
  EXPECT_EQ(IconFileName("rel/dir/", 29), "rel/dir/29x29.png");
}

}  // namespace
}  // namespace velmora
