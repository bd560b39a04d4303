// A PNG picture as RGBA pixels under each key rule: the rules differ only for
// the key of grey and true-colour pictures (a key the bit depth cannot hold,
// and the colour a hidden pixel keeps); every other pixel takes its own
// alpha, palette pictures their entries' tRNS values.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/png/image.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using Rule = TPngImage::KeyRule;

TEST(PngPixels, EachKeyRuleOnEachKindOfTransparency) {
  const auto trns = [](Bytes data) { return test::Chunk("tRNS", data); };
  struct Case {
    const char* name;
    Bytes png;
    // RGBA of the 1-row picture under MatchHeld, MatchValid and AsDrawn.
    Bytes matchHeld, matchValid, asDrawn;
  };
  const Case cases[] = {
      {"true colour keyed on (1,2,3)",
       test::SimplePng(2, 1, 2, {1, 2, 3, 1, 2, 4}, {trns({0, 1, 0, 2, 0, 3})}),
       {1, 2, 3, 0, 1, 2, 4, 255},
       {1, 2, 3, 0, 1, 2, 4, 255},
       {0, 0, 0, 0, 1, 2, 4, 255}},
      // 256 is held as its low byte, 0: only the held comparison hides grey 0.
      {"8-bit grey keyed on 256", test::SimplePng(2, 1, 0, {0, 1}, {trns({1, 0})}),
       {0, 0, 0, 0, 1, 1, 1, 255},
       {0, 0, 0, 255, 1, 1, 1, 255},
       {0, 0, 0, 255, 1, 1, 1, 255}},
      // Held as high bytes: 0x12FF shares the key's 0x12 and is hidden too.
      {"16-bit grey keyed on 0x1234", test::SimplePng(3, 1, 0, {0x12, 0x34, 0x12, 0xFF, 0x13, 0x00}, {trns({0x12, 0x34})}, 16),
       {0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 0, 0x13, 0x13, 0x13, 255},
       {0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 0, 0x13, 0x13, 0x13, 255},
       {0, 0, 0, 0, 0, 0, 0, 0, 0x13, 0x13, 0x13, 255}},
      // One partly transparent entry: the window draws it with a key colour,
      // the pixels keep the entry's own value under every rule.
      {"palette, one entry half transparent",
       test::SimplePng(2, 1, 3, {0, 1}, {test::Chunk("PLTE", Bytes{9, 9, 9, 200, 0, 0}), trns({255, 128})}),
       {9, 9, 9, 255, 200, 0, 0, 128},
       {9, 9, 9, 255, 200, 0, 0, 128},
       {9, 9, 9, 255, 200, 0, 0, 128}},
      {"grey with alpha", test::SimplePng(2, 1, 4, {10, 0, 20, 64}),
       {10, 10, 10, 0, 20, 20, 20, 64},
       {10, 10, 10, 0, 20, 20, 20, 64},
       {10, 10, 10, 0, 20, 20, 20, 64}},
      {"grey without tRNS", test::SimplePng(2, 1, 0, {0, 80}),
       {0, 0, 0, 255, 80, 80, 80, 255},
       {0, 0, 0, 255, 80, 80, 80, 255},
       {0, 0, 0, 255, 80, 80, 80, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPngImage png;
    png.LoadFromBytes(c.png);
    EXPECT_EQ(png.Pixels(Rule::MatchHeld).pixels, c.matchHeld);
    EXPECT_EQ(png.Pixels(Rule::MatchValid).pixels, c.matchValid);
    EXPECT_EQ(png.Pixels(Rule::AsDrawn).pixels, c.asDrawn);
  }
}

}  // namespace
}  // namespace velmora
