// Every file of the PNG conformance suite loads or fails as its manifest says;
// the pixels of the valid ones equal libpng's decoding at 8 bits with the
// picture's gamma table applied.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <typeinfo>

#include "graphics/core/errors.h"
#include "graphics/png/image.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

struct SuiteFile {
  std::string name;
  bool shouldDecode;
  std::uint32_t gamma;  // gAMA value, 0 when absent
};

std::vector<SuiteFile> Manifest() {
  std::vector<SuiteFile> files;
  for (const auto& f : test::ReadManifest("pngsuite/MANIFEST.csv", 10)) {
    const std::uint32_t g = f[8].empty() ? 0 : static_cast<std::uint32_t>(std::lround(std::stod(f[8]) * 100000));
    files.push_back({f[0], f[9] == "yes", g});
  }
  return files;
}

// Failure kinds of the suite's damaged files, by their damage.
const std::type_info& ExpectedFailure(const std::string& name) {
  static const std::map<std::string, const std::type_info*> kinds = {
      {"xs1n0g01.png", &typeid(EPNGInvalidFileHeader)}, {"xs2n0g01.png", &typeid(EPNGInvalidFileHeader)},
      {"xs4n0g01.png", &typeid(EPNGInvalidFileHeader)}, {"xs7n0g01.png", &typeid(EPNGInvalidFileHeader)},
      {"xcrn0g04.png", &typeid(EPNGInvalidFileHeader)}, {"xlfn0g04.png", &typeid(EPNGInvalidFileHeader)},
      {"xhdn0g08.png", &typeid(EPngInvalidCRC)},        {"xcsn0g01.png", &typeid(EPngInvalidCRC)},
      {"xc1n0g08.png", &typeid(EPNGUnknownColorType)},  {"xc9n2c08.png", &typeid(EPNGUnknownColorType)},
      {"xd0n2c08.png", &typeid(EPNGInvalidBitDepth)},   {"xd3n2c08.png", &typeid(EPNGInvalidBitDepth)},
      {"xd9n2c08.png", &typeid(EPNGInvalidBitDepth)},   {"xdtn0g01.png", &typeid(EPNGNoImageData)},
  };
  return *kinds.at(name);
}

TEST(PngSuite, EveryFileLoadsOrFailsAsDescribed) {
  const auto files = Manifest();
  ASSERT_GT(files.size(), 170u);
  for (const SuiteFile& file : files) {
    SCOPED_TRACE(file.name);
    const test::Bytes bytes = test::ReadFile(test::DataPath("pngsuite/" + file.name));
    TPngImage image;
    if (!file.shouldDecode) {
      try {
        image.LoadFromBytes(bytes);
        ADD_FAILURE() << "loaded";
      } catch (const std::exception& e) {
        EXPECT_EQ(typeid(e), ExpectedFailure(file.name)) << e.what();
      }
      continue;
    }
    ASSERT_NO_THROW(image.LoadFromBytes(bytes));
    const test::Decoded ref = test::DecodeWithLibpng(bytes);
    ASSERT_EQ(image.Width(), ref.width);
    ASSERT_EQ(image.Height(), ref.height);
    EXPECT_EQ(image.GammaTable(), TPngImage::MakeGammaTable(file.gamma));
    const auto& g = image.GammaTable();
    const bool greyAlpha = ref.colorType == 4;
    int mismatches = 0;
    for (int y = 0; y < ref.height && mismatches < 3; ++y) {
      for (int x = 0; x < ref.width && mismatches < 3; ++x) {
        const std::uint8_t* p = ref.pixels.data() + (static_cast<std::size_t>(y) * ref.width + x) * ref.channels;
        Rgb expected;
        int alpha = 255;
        if (ref.channels <= 2) {
          const std::uint8_t v = greyAlpha ? p[0] : g[p[0]];
          expected = {v, v, v};
          if (ref.channels == 2) alpha = p[1];
        } else {
          expected = {g[p[0]], g[p[1]], g[p[2]]};
          if (ref.channels == 4) alpha = p[3];
        }
        if (image.Colour(x, y) != expected || (ref.colorType != 3 && image.Alpha(x, y) != alpha)) {
          ++mismatches;
          ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora
