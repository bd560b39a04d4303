// The packager's scaling: the window's nearest rule, and box and Lanczos
// averaging in linear light with premultiplied alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "icons/packager/style_values.h"
#include "icons/packager/resample.h"
#include "graphics/core/sampling.h"
#include "tests/icons/packager/packager_support.h"

namespace velmora {
namespace {

double ToLinear(int v) {
  const double s = v / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

int ToSrgb(double v) {
  const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(s * 255));
}

constexpr ResampleFilter kAveraging[] = {ResampleFilter::Box, ResampleFilter::Lanczos};

TEST(Resample, NearestTakesTheSamplingRulesPixelsWithTheirAlpha) {
  // Column index in red, row index in green, alpha varying: every output
  // pixel must be exactly the source pixel that SampleMap names.
  const RgbaImage source = test::MakePicture(100, 3, [](int x, int y, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7;
    p[3] = static_cast<std::uint8_t>(x * 2);
  });
  const RgbaImage out = Resample(source, 16, 16, ResampleFilter::Nearest);
  const std::vector<int> expectedColumns = {0, 6, 12, 18, 24, 31, 37, 43, 49, 56, 62, 68, 74, 81, 87, 93};
  const std::vector<int> rows = SampleMap(16, 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint8_t* p = out.Pixel(x, y);
      ASSERT_EQ(p[0], expectedColumns[static_cast<std::size_t>(x)]);
      ASSERT_EQ(p[1], rows[static_cast<std::size_t>(y)]);
      ASSERT_EQ(p[3], expectedColumns[static_cast<std::size_t>(x)] * 2);
    }
}

TEST(Resample, UniformPicturesStayUniformAtAnySize) {
  struct Case {
    int w, h, n, m;
  };
  const Case cases[] = {{1, 1, 16, 16}, {7, 3, 2, 9}, {300, 7, 5, 40}, {64, 64, 64, 64}, {1024, 2, 1, 1}, {5, 5, 13, 13}};
  const std::uint8_t colours[][4] = {{200, 100, 50, 255}, {10, 200, 30, 77}, {255, 255, 255, 1}};
  for (ResampleFilter filter : kAveraging)
    for (const Case& c : cases)
      for (const auto& colour : colours) {
        const RgbaImage source = test::MakePicture(c.w, c.h, [&](int, int, std::uint8_t* p) {
          for (int i = 0; i < 4; ++i) p[i] = colour[i];
        });
        const RgbaImage out = Resample(source, c.n, c.m, filter);
        ASSERT_EQ(out.width, c.n);
        ASSERT_EQ(out.height, c.m);
        for (std::size_t i = 0; i < out.pixels.size(); ++i)
          ASSERT_NEAR(out.pixels[i], colour[i % 4], 1)
              << FilterName(filter) << " " << c.w << "x" << c.h << " -> " << c.n << "x" << c.m << " byte " << i;
      }
}

TEST(Resample, BoxAveragesEachBlockInLinearLight) {
  // An exact reduction by 3: each output pixel is the mean of its 3 x 3
  // block in linear light, not the mean of the sRGB numbers.
  std::mt19937 random(7);
  const RgbaImage source = test::MakePicture(9, 6, [&](int, int, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(random()), p[1] = static_cast<std::uint8_t>(random());
    p[2] = static_cast<std::uint8_t>(random()), p[3] = 255;
  });
  const RgbaImage out = Resample(source, 3, 2, ResampleFilter::Box);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i) sum += ToLinear(source.Pixel(3 * x + i, 3 * y + j)[c]);
        EXPECT_NEAR(out.Pixel(x, y)[c], ToSrgb(sum / 9), 1) << x << "," << y << " channel " << c;
      }
  // Black and white side by side make mid grey of linear light: 188, where
  // averaging the sRGB numbers would give a too dark 128.
  const RgbaImage pair = test::MakePicture(2, 1, [](int x, int, std::uint8_t* p) {
    p[0] = p[1] = p[2] = x == 0 ? 0 : 255, p[3] = 255;
  });
  for (ResampleFilter filter : kAveraging) EXPECT_EQ(Resample(pair, 1, 1, filter).Pixel(0, 0)[0], 188);
}

TEST(Resample, TransparentPixelsLendNoColourToTheirNeighbours) {
  // Red stripes between fully transparent pixels whose stored colour is
  // black or white: where they mix, alpha drops but the colour stays red.
  // Straight-alpha averaging would darken (or lighten) the rim.
  for (const std::uint8_t hidden : {0, 255}) {
    const RgbaImage source = test::MakePicture(64, 64, [hidden](int x, int, std::uint8_t* p) {
      const bool red = (x / 5) % 2 == 0;
      p[0] = red ? 255 : hidden, p[1] = red ? 0 : hidden, p[2] = red ? 0 : hidden, p[3] = red ? 255 : 0;
    });
    for (ResampleFilter filter : kAveraging)
      for (int n : {7, 16, 24}) {
        const RgbaImage out = Resample(source, n, n, filter);
        int partial = 0;
        for (int y = 0; y < n; ++y)
          for (int x = 0; x < n; ++x) {
            const std::uint8_t* p = out.Pixel(x, y);
            if (p[3] == 0) continue;
            partial += p[3] < 255;
            ASSERT_EQ(p[0], 255) << FilterName(filter) << " at " << n << ": " << x << "," << y;
            ASSERT_EQ(p[1], 0);
            ASSERT_EQ(p[2], 0);
          }
        EXPECT_GT(partial, 0) << "the stripes should mix at " << n;
      }
  }
}

TEST(Resample, SameSizeKeepsEveryPixel) {
  // Opaque, partly transparent (where a round trip through premultiplied
  // linear light would lose precision) and fully transparent pixels with a
  // colour, which the averaging filters give as transparent black.
  std::mt19937 random(11);
  const RgbaImage source = test::MakePicture(37, 23, [&](int x, int, std::uint8_t* p) {
    for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(random());
    p[3] = x < 12 ? 255 : x < 24 ? static_cast<std::uint8_t>(1 + random() % 254) : 0;
  });
  RgbaImage cleared = source;
  for (std::size_t i = 0; i < cleared.pixels.size(); i += 4)
    if (cleared.pixels[i + 3] == 0) cleared.pixels[i] = cleared.pixels[i + 1] = cleared.pixels[i + 2] = 0;
  EXPECT_EQ(Resample(source, 37, 23, ResampleFilter::Nearest).pixels, source.pixels);
  for (ResampleFilter filter : kAveraging)
    EXPECT_EQ(Resample(source, 37, 23, filter).pixels, cleared.pixels) << FilterName(filter);
}

TEST(Resample, LanczosKeepsAThinLineThatNearestDrops) {
  // A one-pixel line every 8 pixels reduced by 8: nearest lands on it in
  // every column or in none; the averaging filters show it everywhere as a
  // faint tint.
  const RgbaImage source = test::MakePicture(128, 128, [](int x, int, std::uint8_t* p) {
    p[0] = p[1] = p[2] = x % 8 == 4 ? 0 : 255, p[3] = 255;
  });
  const RgbaImage nearest = Resample(source, 16, 16, ResampleFilter::Nearest);
  EXPECT_EQ(nearest.Pixel(3, 3)[0], 255);
  for (ResampleFilter filter : kAveraging) {
    const RgbaImage out = Resample(source, 16, 16, filter);
    for (int x = 1; x < 15; ++x) EXPECT_LT(out.Pixel(x, 8)[0], 250) << FilterName(filter) << " column " << x;
  }
}

TEST(Resample, EmptyOrInvalidSizes) {
  const RgbaImage empty;
  const RgbaImage out = Resample(empty, 4, 4, ResampleFilter::Lanczos);
  EXPECT_EQ(out.pixels, std::vector<std::uint8_t>(4 * 4 * 4, 0));
  EXPECT_THROW(Resample(test::LogoMaster(8), 0, 4, ResampleFilter::Box), std::invalid_argument);
  EXPECT_EQ(FilterByName("lanczos"), ResampleFilter::Lanczos);
  EXPECT_EQ(FilterByName("bilinear"), std::nullopt);
}

}  // namespace
}  // namespace velmora
