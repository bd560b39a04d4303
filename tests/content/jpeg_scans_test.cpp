// Progressive JPEG: a picture in which some component never gets its DC
// coefficients is refused; one whose components all have them loads, also
// when a component's AC scans are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "graphics/core/errors.h"
#include "graphics/content/image.h"
#include "tests/support/test_support.h"
#include "tests/content/jpeg_scan_fixtures.h"

namespace velmora {
namespace {

using test::Bytes;

// Component identifiers libjpeg gives a YCbCr picture.
constexpr int kY = 1, kCb = 2, kCr = 3;

TEST(WicJpegScans, EveryComponentNeedsADcScan) {
  const std::uint8_t colour[3] = {200, 60, 30};
  struct Drop {
    const char* name;
    int component;  // 0: none
    bool dc, ac;    // which of its scans are taken out
    bool loads;
  };
  const Drop drops[] = {
      {"every scan kept", 0, false, false, true},
      // A flat colour needs no AC coefficients: without them the colour
      // is still all there.
      {"Cr without its AC scan", kCr, false, true, true},
      {"Y without its AC scan", kY, false, true, true},
      {"Cr without any scan", kCr, true, true, false},
      {"Cr's AC scan without its DC scan", kCr, true, false, false},
      {"Y without its DC scan", kY, true, false, false},
  };
  struct Sampling {
    int luma, chroma;
  };
  // The usual 2 x 2 luma, and chroma sampled four times as densely as luma.
  for (const Sampling s : {Sampling{2, 1}, Sampling{1, 4}}) {
    const Bytes whole = test::EncodeProgressivePerComponent(40, 24, s.luma, s.chroma, colour);
    for (const Drop& d : drops) {
      SCOPED_TRACE(std::string(d.name) + ", sampling " + std::to_string(s.luma) + "/" + std::to_string(s.chroma));
      const Bytes bytes = test::WithoutScans(whole, [&](const std::vector<int>& ids, int start) {
        return ids == std::vector<int>{d.component} && (start == 0 ? d.dc : d.ac);
      });
      if (d.component != 0) {
        ASSERT_LT(bytes.size(), whole.size());
      }
      TWICImage image;
      if (!d.loads) {
        try {
          image.LoadFromBytes(bytes);
          ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
          EXPECT_STREQ(e.what(), "Invalid stream format");
        }
        continue;
      }
      ASSERT_NO_THROW(image.LoadFromBytes(bytes));
      ASSERT_EQ(image.Width(), 40);
      ASSERT_EQ(image.Height(), 24);
      const std::uint8_t* p = image.Pixels().Pixel(20, 12);
      for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(int{p[i]} - int{colour[i]}), 4) << "sample " << i;
    }
  }
}

// Two components without scans under a header of the largest size: refused
// before the decoder builds their pictures (the memory this saves is measured
// by the hardening tests with the file in tests/data/regressions/content).
TEST(WicJpegScans, LargestPictureWithOnlyOneComponentsDcIsRefused) {
  const Bytes bytes = test::ReadFile(test::DataPath("regressions/content/jpeg-16384-square-progressive-cb-cr-without-scans.jpg"));
  TWICImage image;
  EXPECT_THROW(image.LoadFromBytes(bytes), EInvalidGraphic);
  EXPECT_EQ(image.Width(), 0);
}

}  // namespace
}  // namespace velmora
