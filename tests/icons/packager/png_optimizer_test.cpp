// --optimize: the smallest form the pixels allow, and exactly the pixels of
// the default files, as our own reader and Pillow read them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "graphics/core/byte_order.h"
#include "graphics/png/image.h"
#include "icons/packager/ico_writer.h"
#include "icons/packager/png_optimizer.h"
#include "icons/packager/png_rgba_writer.h"
#include "tests/icons/packager/packager_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The pixels our reader gives, the key's pixels transparent with their colour.
RgbaImage OurPixels(std::span<const std::uint8_t> png) {
  TPngImage picture;
  picture.LoadFromBytes(png);
  return picture.Pixels(TPngImage::KeyRule::MatchValid);
}

bool SamePixels(const RgbaImage& a, const RgbaImage& b) {
  return a.width == b.width && a.height == b.height &&
         std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), b.pixels.end());
}

// Pillow's verdict on pairs of files: one line "same" or "differs" for each
// pair (each read as RGBA; for an .ico, every size it holds).
std::vector<std::string> PillowCompares(const std::vector<std::string>& pairs) {
  const test::ProcessResult r = test::RunPillow(R"(import sys
from PIL import Image
def frames(path):
    im = Image.open(path)
    if im.format == 'ICO':
        return [im.ico.getimage(s).convert('RGBA').tobytes() for s in sorted(im.ico.sizes())]
    return [im.convert('RGBA').tobytes()]
args = sys.argv[1:]
for a, b in zip(args[0::2], args[1::2]):
    print('same' if frames(a) == frames(b) else 'differs')
)",
                                                pairs);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Ihdr {
  int bitDepth, colourType;
  bool palette, transparency;  // PLTE and tRNS present
};

Ihdr HeadOf(const test::Bytes& png) {
  Ihdr h{png[24], png[25], false, false};
  for (const std::string& chunk : test::DecodeWithLibpng(png).chunks) {
    h.palette |= chunk == "PLTE";
    h.transparency |= chunk == "tRNS";
  }
  return h;
}

TEST(PngOptimizer, ChoosesTheSmallestFormAndKeepsEveryPixel) {
  if (!PngOptimizerBuiltIn()) GTEST_SKIP() << "no optimizer in this build";
  std::mt19937 random(11);
  const auto noise = [&random] { return static_cast<std::uint8_t>(random()); };
  struct Case {
    const char* name;
    RgbaImage picture;
    PngForms forms;
    Ihdr expected;
  };
  const Case cases[] = {
      {"black and white", test::MakePicture(20, 9, [](int x, int y, std::uint8_t* p) {
         p[0] = p[1] = p[2] = (x + y) % 3 == 0 ? 255 : 0, p[3] = 255;
       }), PngForms::Any, {1, 0, false, false}},
      {"sixteen greys", test::MakePicture(16, 16, [](int x, int y, std::uint8_t* p) {
         p[0] = p[1] = p[2] = static_cast<std::uint8_t>(17 * ((x * y) % 16)), p[3] = 255;
       }), PngForms::Any, {4, 0, false, false}},
      {"greys with a clear key", test::MakePicture(24, 24, [&](int x, int, std::uint8_t* p) {
         p[0] = p[1] = p[2] = x < 4 ? 0 : static_cast<std::uint8_t>(1 + noise() % 254);
         p[3] = x < 4 ? 0 : 255;
       }), PngForms::Any, {8, 0, false, true}},
      {"greys with soft alpha", test::MakePicture(32, 32, [](int x, int y, std::uint8_t* p) {
         p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 8), p[3] = static_cast<std::uint8_t>(y * 8);
       }), PngForms::Any, {8, 4, false, false}},
      {"five colours, one translucent", test::MakePicture(32, 32, [&](int, int, std::uint8_t* p) {
         static const std::uint8_t colours[5][4] = {
             {200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}, {0, 0, 0, 0}, {90, 90, 10, 128}};
         std::memcpy(p, colours[noise() % 5], 4);
       }), PngForms::Any, {4, 3, true, true}},
      {"opaque noise", test::MakePicture(24, 24, [&](int, int, std::uint8_t* p) {
         p[0] = noise(), p[1] = noise(), p[2] = noise(), p[3] = 255;
       }), PngForms::Any, {8, 2, false, false}},
      {"noise with a clear key", test::MakePicture(24, 24, [&](int x, int, std::uint8_t* p) {
         p[0] = noise(), p[1] = noise(), p[2] = 7 + noise() % 200, p[3] = 255;
         if (x < 3) p[0] = p[1] = 5, p[2] = 1, p[3] = 0;
       }), PngForms::Any, {8, 2, false, true}},
      {"noise with soft alpha", test::MakePicture(24, 24, [&](int, int, std::uint8_t* p) {
         p[0] = noise(), p[1] = noise(), p[2] = noise(), p[3] = noise();
       }), PngForms::Any, {8, 6, false, false}},
      {"five colours, RGBA only", test::MakePicture(30, 10, [](int x, int, std::uint8_t* p) {
         p[0] = static_cast<std::uint8_t>(40 * (x % 5)), p[1] = 9, p[2] = 9, p[3] = 255;
       }), PngForms::Rgba, {8, 6, false, false}},
  };
  test::TempDir dir;
  std::vector<std::string> pairs;
  for (const Case& c : cases) {
    const test::Bytes optimized = OptimizedPng(c.picture, c.forms);
    const Ihdr h = HeadOf(optimized);
    EXPECT_EQ(h.bitDepth, c.expected.bitDepth) << c.name;
    EXPECT_EQ(h.colourType, c.expected.colourType) << c.name;
    EXPECT_EQ(h.palette, c.expected.palette) << c.name;
    EXPECT_EQ(h.transparency, c.expected.transparency) << c.name;
    EXPECT_TRUE(SamePixels(OurPixels(optimized), c.picture)) << c.name;
    const test::Bytes fast = EncodePngWithAlpha(c.picture);
    const std::string name = dir.File(std::to_string(pairs.size()));
    test::WriteFile(name + "a.png", fast);
    test::WriteFile(name + "b.png", optimized);
    pairs.insert(pairs.end(), {name + "a.png", name + "b.png"});
  }
  EXPECT_EQ(PillowCompares(pairs), std::vector<std::string>(std::size(cases), "same"));
}

TEST(PngOptimizer, SmallestEffortIsNeverLargerAndCountsWhatItSaves) {
  if (!PngOptimizerBuiltIn()) GTEST_SKIP() << "no optimizer in this build";
  // Noise does not compress: the optimizer's own file is no smaller, and the
  // fast one is kept. A logo is.
  std::mt19937 random(2);
  const RgbaImage noise = test::MakePicture(
      8, 8, [&](int, int, std::uint8_t* p) { for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(random()); });
  for (const RgbaImage* picture : {&noise}) {
    const EncodedPng fast = EncodePackagePng(*picture, PngLayout::Alpha, PngEffort::Fast);
    const EncodedPng small = EncodePackagePng(*picture, PngLayout::Alpha, PngEffort::Smallest);
    EXPECT_LE(small.bytes.size(), fast.bytes.size());
    EXPECT_EQ(small.saved, fast.bytes.size() - small.bytes.size());
  }
  const RgbaImage logo = test::LogoMaster(48);
  PngSavings savings;
  const PngWriting writing{PngEffort::Smallest, &savings};
  const test::Bytes fast = EncodeIconPng(logo), small = EncodeIconPng(logo, writing);
  EXPECT_LT(small.size(), fast.size());
  EXPECT_EQ(savings.Total(), fast.size() - small.size());
  EXPECT_TRUE(SamePixels(OurPixels(small), logo));
  // The .ico keeps its PNG entry 8-bit RGBA, as Windows reads it.
  const RgbaImage big = test::LogoMaster(256);
  const test::Bytes ico = EncodeIco(std::span(&big, 1), writing);
  const std::size_t offset = ReadLe32(ico, 6 + 12);
  const test::Bytes entry(ico.begin() + static_cast<std::ptrdiff_t>(offset), ico.end());
  EXPECT_EQ(HeadOf(entry).colourType, 6);
  EXPECT_TRUE(SamePixels(OurPixels(entry), big));
  EXPECT_LT(ico.size(), EncodeIco(std::span(&big, 1)).size());
}

// Rows of more than one zopfli part (deflated on threads and joined bit by
// bit), and a picture made again after one just like it: each file decodes
// to its own pixels through our reader and zlib's (libpng's) inflate, with
// no byte left over.
TEST(PngOptimizer, LargeAndRepeatedPicturesKeepTheirPixels) {
  if (!PngOptimizerBuiltIn()) GTEST_SKIP() << "no optimizer in this build";
  // 480 x 400 true colour: 576,400 bytes of rows, three parts, of a pattern
  // that zopfli deflates smaller than libdeflate.
  const RgbaImage large = test::MakePicture(480, 400, [](int x, int y, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(x ^ y), p[1] = static_cast<std::uint8_t>(x * 3 + y), p[2] = static_cast<std::uint8_t>(x * y >> 6);
    p[3] = 255;
  });
  RgbaImage nearly = large;
  nearly.Pixel(479, 399)[0] ^= 1;
  const RgbaImage* pictures[] = {&large, &nearly, &large};
  std::vector<test::Bytes> files;
  for (const RgbaImage* picture : pictures) {
    files.push_back(OptimizedPng(*picture, PngForms::Any));
    EXPECT_TRUE(SamePixels(OurPixels(files.back()), *picture));
    const test::Decoded decoded = test::DecodeWithLibpng(files.back());
    ASSERT_EQ(decoded.colorType, 2);
    test::Bytes rgb;
    for (std::size_t i = 0; i < picture->pixels.size(); i += 4)
      rgb.insert(rgb.end(), picture->pixels.begin() + static_cast<std::ptrdiff_t>(i),
                 picture->pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
    EXPECT_TRUE(decoded.pixels == rgb);
  }
  EXPECT_EQ(files[2], files[0]);
  EXPECT_NE(files[1], files[0]);
  EXPECT_LT(files[0].size(), EncodePngWithAlpha(large).size());
}

// --- velmora-cli --optimize -------------------------------------------------------

std::map<std::string, test::Bytes> Files(const std::string& folder) {
  std::map<std::string, test::Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename() != "m.png")
      files[fs::relative(entry.path(), folder).string()] = test::ReadFile(entry.path().string());
  return files;
}

// The PNG files inside an .icns (types and data after the TOC) or an .ico
// (directory entries that are PNG).
std::vector<test::Bytes> PngEntries(const test::Bytes& file) {
  std::vector<test::Bytes> entries;
  const auto isPng = [](const std::uint8_t* p, std::size_t n) { return n > 8 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G'; };
  if (file.size() > 8 && std::string(file.begin(), file.begin() + 4) == "icns") {
    for (std::size_t at = 8; at + 8 <= file.size();) {
      const std::size_t length = ReadBe32(file, at + 4);
      if (isPng(&file[at + 8], length - 8))
        entries.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                             file.begin() + static_cast<std::ptrdiff_t>(at + length));
      at += length;
    }
    return entries;
  }
  const std::size_t count = ReadLe16(file, 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t size = ReadLe32(file, 6 + 16 * i + 8), offset = ReadLe32(file, 6 + 16 * i + 12);
    if (isPng(&file[offset], size))
      entries.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(offset),
                           file.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
  return entries;
}

TEST(OptimizeCli, EveryPackageFileKeepsItsPixelsAndTheSummaryGivesTheBytesSaved) {
  if (!PngOptimizerBuiltIn()) GTEST_SKIP() << "no optimizer in this build";
  const std::string packages =
      "--ico a.ico --icns a.icns --android and --web web --background none ";
  test::TempDir plain, optimized;
  for (const test::TempDir* d : {&plain, &optimized})
    fs::copy_file(test::DataPath("pngsuite/basn6a08.png"), d->File("m.png"));
  const test::ProcessResult before = test::RunCli(packages + "m.png", plain.Path());
  ASSERT_EQ(before.status, 0) << before.err;
  const test::ProcessResult after = test::RunCli("--optimize " + packages + "m.png", optimized.Path());
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, before.out) << "the same files, in the same order";

  const auto a = Files(plain.Path()), b = Files(optimized.Path());
  ASSERT_EQ(a.size(), b.size());
  std::uint64_t bytesBefore = 0, bytesAfter = 0;
  std::vector<std::string> pairs;
  for (const auto& [name, content] : a) {
    ASSERT_TRUE(b.contains(name)) << name;
    const test::Bytes& small = b.at(name);
    bytesBefore += content.size(), bytesAfter += small.size();
    EXPECT_LE(small.size(), content.size()) << name;
    if (name.ends_with(".png")) {
      EXPECT_TRUE(SamePixels(OurPixels(small), OurPixels(content))) << name;
      pairs.insert(pairs.end(), {plain.File(name), optimized.File(name)});
    } else if (name.ends_with(".ico") || name.ends_with(".icns")) {
      const std::vector<test::Bytes> was = PngEntries(content), is = PngEntries(small);
      ASSERT_EQ(was.size(), is.size()) << name;
      for (std::size_t i = 0; i < was.size(); ++i) {
        EXPECT_TRUE(SamePixels(OurPixels(is[i]), OurPixels(was[i]))) << name << " entry " << i;
        if (name.ends_with(".ico")) {
          EXPECT_EQ(HeadOf(is[i]).colourType, 6) << name;
        }
      }
      if (name.ends_with(".ico")) pairs.insert(pairs.end(), {plain.File(name), optimized.File(name)});
    } else {
      EXPECT_EQ(small, content) << name << " is no PNG and stays as it was";
    }
  }
  EXPECT_EQ(PillowCompares(pairs), std::vector<std::string>(pairs.size() / 2, "same"));
  EXPECT_LT(bytesAfter, bytesBefore);
  const std::string saved = "; --optimize saved " + std::to_string(bytesBefore - bytesAfter) + " bytes (";
  EXPECT_NE(after.err.find("wrote " + std::to_string(a.size()) + " files, " + std::to_string(bytesAfter) + " bytes in "),
            std::string::npos)
      << after.err;
  EXPECT_NE(after.err.find(saved), std::string::npos) << after.err;
  EXPECT_EQ(before.err.find("--optimize"), std::string::npos) << before.err;
}

TEST(OptimizeCli, TheNxNFilesStayTheWindows) {
  if (!PngOptimizerBuiltIn()) GTEST_SKIP() << "no optimizer in this build";
  test::TempDir plain, optimized;
  for (const test::TempDir* d : {&plain, &optimized})
    fs::copy_file(test::DataPath("pngsuite/tbrn2c08.png"), d->File("m.png"));
  ASSERT_EQ(test::RunCli("--preset windows --ico a.ico m.png", plain.Path()).status, 0);
  const test::ProcessResult r = test::RunCli("--optimize --preset windows --ico a.ico m.png", optimized.Path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto a = Files(plain.Path()), b = Files(optimized.Path());
  EXPECT_NE(a.at("a.ico"), b.at("a.ico"));
  a.erase("a.ico"), b.erase("a.ico");
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a.empty());
}

}  // namespace
}  // namespace velmora
