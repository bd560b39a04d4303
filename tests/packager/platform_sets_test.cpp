// The Android and iOS sets as the platforms' tools read them: every file
// named by the XML and JSON exists with the right size, alpha where it
// belongs and none where the App Store forbids it.
#include <gtest/gtest.h>

#include <filesystem>

#include "icons/packager/android_set.h"
#include "icons/packager/ios_set.h"
#include "tests/packager/packager_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Checks an Android resource folder the way the resource compiler would
// resolve it: the adaptive icon's three drawables, each density's images
// with their sizes and modes, and the background colour.
constexpr const char* kCheckAndroid = R"(
import sys, os
import xml.etree.ElementTree as ET
from PIL import Image
res = os.path.join(sys.argv[1], 'res')
A = '{http://schemas.android.com/apk/res/android}'
icon = ET.parse(os.path.join(res, 'mipmap-anydpi-v26', 'ic_launcher.xml')).getroot()
assert icon.tag == 'adaptive-icon', icon.tag
layers = {child.tag: child.get(A + 'drawable') for child in icon}
assert sorted(layers) == ['background', 'foreground', 'monochrome'], layers
colour = ET.parse(os.path.join(res, 'values', 'ic_launcher_background.xml')).getroot()
assert layers['background'] == '@color/' + colour.find('color').get('name'), layers
print('background', colour.find('color').text)
for density, scale in [('mdpi', 1), ('hdpi', 1.5), ('xhdpi', 2), ('xxhdpi', 3), ('xxxhdpi', 4)]:
    folder = os.path.join(res, 'mipmap-' + density)
    for name, dp in [('ic_launcher', 48), (layers['foreground'][8:], 108), (layers['monochrome'][8:], 108)]:
        im = Image.open(os.path.join(folder, name + '.png'))
        assert im.size == (int(dp * scale), int(dp * scale)), (density, name, im.size)
        alpha = im.getchannel('A') if 'A' in im.getbands() else None
        # Share of transparent pixels, and the box that holds the visible ones.
        clear = sum(1 for a in alpha.getdata() if a == 0) / (im.size[0] ** 2) if alpha else 0.0
        box = alpha.getbbox() if alpha else (0, 0) + im.size
        print(density, name, im.mode, '%.3f' % clear, *box)
)";

// Run with the folder that holds AppIcon.appiconset. Every entry's size must be square, and its
// image must measure points times scale, so 83.5x83.5 at 2x means 167 pixels; an entry without a
// scale counts as 1x. A failed assertion ends Python with a nonzero status and its traceback,
// which the tests report through r.err. The set of names lets entries share a file, while a file
// no entry names fails the check. Each entry prints six words, with "-" for an absent platform or
// scale, so that callers can split the lines on spaces.
constexpr const char* kCheckIos = R"(
import sys, os, json
from PIL import Image
folder = os.path.join(sys.argv[1], 'AppIcon.appiconset')
contents = json.load(open(os.path.join(folder, 'Contents.json')))
assert contents['info']['version'] == 1, contents['info']
named = set()
for entry in contents['images']:
    points = float(entry['size'].split('x')[0])
    assert entry['size'] == entry['size'].split('x')[0] + 'x' + entry['size'].split('x')[0]
    scale = int(entry.get('scale', '1x')[:-1])
    im = Image.open(os.path.join(folder, entry['filename']))
    assert im.size == (round(points * scale),) * 2, (entry, im.size)
    named.add(entry['filename'])
    print(entry['idiom'], entry.get('platform', '-'), entry['size'], entry.get('scale', '-'), im.mode, im.format)
unnamed = set(os.listdir(folder)) - named - {'Contents.json'}
assert not unnamed, unnamed
)";

// Each test gets its own fixture object, hence a fresh folder holding only logo.png. Cli runs in
// that folder and appends the master's name, so relative output paths in the options land there
// and can be read back through dir_.File.
class PlatformSets : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteFile(dir_.File("logo.png"), test::RgbaPng(test::LogoMaster(256))); }
  test::ProcessResult Cli(const std::string& options) { return test::RunCli(options + " logo.png", dir_.Path()); }
  test::TempDir dir_;
};

TEST_F(PlatformSets, AndroidResourcesResolveWithTheirSizesAndLayers) {
  // Unquoted, the # would begin a comment in a shell. The three-digit colour is expected to expand
  // by doubling each digit: 0a8 becomes 00AA88.
  ASSERT_EQ(Cli("--android app/src/main --background '#0a8' --filter lanczos").status, 0);
  const test::ProcessResult r = test::RunPillow(kCheckAndroid, {dir_.File("app/src/main")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string word, colour;
  // The script prints the background line first, so it has to be consumed before the loop reads
  // lines of eight fields.
  lines >> word >> colour;
  EXPECT_EQ(colour, "#00AA88");
  int layers = 0;
  for (std::string density, name, mode; lines >> density >> name >> mode;) {
    double clear;
    int left, top, right, bottom;
    lines >> clear >> left >> top >> right >> bottom;
    // Pillow's box excludes its right edge, so the difference is the width of the visible pixels.
    const int edge = right - left;
    if (name == "ic_launcher") {
      // Over the background colour: opaque, no alpha channel.
      EXPECT_EQ(mode, "RGB") << density;
      continue;
    }
    ++layers;
    // The layers keep alpha; the picture (a disc filling 90 % of the
    // master) sits centred inside the 66 dp safe zone of the 108 dp layer.
    EXPECT_EQ(mode, "RGBA") << density << " " << name;
    // The layer's edge in pixels: 108, 162, 216, 324 or 432.
    const double layer = 108 * (density == "mdpi" ? 1 : density == "hdpi" ? 1.5 : density == "xhdpi" ? 2 : density == "xxhdpi" ? 3 : 4);
    // At mdpi the safe zone is 66 pixels wide, so the picture may span at most 67 and at least
    // 56.1. A disc of 90 % comes to about 59.4, between the two bounds.
    EXPECT_LE(edge, layer * 66 / 108 + 1) << density << " " << name;
    EXPECT_GE(edge, layer * 66 / 108 * 0.85) << density << " " << name;
    EXPECT_NEAR(left + edge / 2.0, layer / 2, 1.5) << density << " " << name;
    // The safe zone covers (66 / 108)², about 0.37 of the layer, which leaves about 0.63 outside
    // it.
    EXPECT_GT(clear, 0.6) << "everything outside the safe zone is transparent";
  }
  // Two layers in each of five densities. The count also catches a loop that stopped early on
  // output it could not parse.
  EXPECT_EQ(layers, 10);
}

TEST_F(PlatformSets, AndroidWithoutBackgroundKeepsAlphaAndUsesWhiteForTheAdaptiveIcon) {
  // With no background the launcher icon stays transparent, but the adaptive icon still refers to
  // a colour resource, which then has to be white.
  ASSERT_EQ(Cli("--android out --background none --padding 10").status, 0);
  const test::Bytes xml = test::ReadFile(dir_.File("out/res/values/ic_launcher_background.xml"));
  EXPECT_EQ(std::string(xml.begin(), xml.end()), BackgroundColourXml(kWhite));
  // At xxxhdpi a dp is four pixels, so the 48 dp icon is 192 wide and 10 % padding takes 19.2 of
  // them.
  const RgbaImage legacy = test::DecodeToRgba(test::ReadFile(dir_.File("out/res/mipmap-xxxhdpi/ic_launcher.png")));
  ASSERT_EQ(legacy.width, 192);
  EXPECT_EQ(legacy.Pixel(0, 0)[3], 0);
  EXPECT_EQ(legacy.Pixel(96, 96)[3], 255);
  // 10 % padding: nothing visible in the outer 19 pixels.
  for (int i = 0; i < 192; ++i) ASSERT_EQ(legacy.Pixel(i, 18)[3], 0) << i;
}

TEST_F(PlatformSets, MonochromeFollowsAlphaOrDarknessForOpaquePictures) {
  // A picture with its own transparency: the silhouette.
  const RgbaImage layer = test::MakePicture(3, 1, [](int x, int, std::uint8_t* p) {
    // Alpha runs 0, 100, 200 across the three pixels.
    p[0] = 200, p[1] = 10, p[2] = 10, p[3] = static_cast<std::uint8_t>(x * 100);
  });
  const RgbaImage silhouette = MonochromeLayer(layer, false);
  // The source's red is dropped: visible pixels turn white and keep their alpha, while the fully
  // transparent one is zero in all four channels.
  EXPECT_EQ(silhouette.pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 255, 255, 255, 100, 255, 255, 255, 200}));
  // An opaque picture: dark marks show, white ground vanishes.
  const RgbaImage opaque = test::MakePicture(2, 1, [](int x, int, std::uint8_t* p) {
    p[0] = p[1] = p[2] = x == 0 ? 0 : 255, p[3] = 255;
  });
  const RgbaImage marks = MonochromeLayer(opaque, true);
  // With true, darkness becomes alpha: black gives opaque white, and white gives a fully clear
  // pixel.
  EXPECT_EQ(marks.pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 0}));
}

TEST_F(PlatformSets, IosSingleSizeIsOneOpaqueUniversalIcon) {
  ASSERT_EQ(Cli("--ios ios --background none").status, 0);
  const test::ProcessResult r = test::RunPillow(kCheckIos, {dir_.File("ios")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Comparing the whole output also proves that there is just one entry; its "-" shows that it
  // carries no scale.
  EXPECT_EQ(r.out, "universal ios 1024x1024 - RGB PNG\n") << "no alpha channel even with --background none";
  const RgbaImage icon = test::DecodeToRgba(test::ReadFile(dir_.File("ios/AppIcon.appiconset/AppIcon-1024.png")));
  EXPECT_EQ(icon.Pixel(0, 0)[0], 255) << "transparent corners come out white";
}

TEST_F(PlatformSets, IosLegacyListsEverySlotWithMatchingFiles) {
  ASSERT_EQ(Cli("--ios ios --ios-legacy --background black --padding 5").status, 0);
  const test::ProcessResult r = test::RunPillow(kCheckIos, {dir_.File("ios")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::map<std::string, int> idioms;
  int slots = 0;
  // Extraction fails at the end of the output, which ends the loop.
  for (std::string idiom, platform, size, scale, mode, format; lines >> idiom >> platform >> size >> scale >> mode >> format;) {
    ++idioms[idiom];
    ++slots;
    EXPECT_EQ(mode, "RGB") << size << "@" << scale;
  }
  EXPECT_EQ(slots, static_cast<int>(IosIconSlots(true).size()));
  // The counts add up to 18 slots, more than there are image files, because slots such as 20x20 at
  // 2x and 40x40 at 1x both need 40 pixels.
  EXPECT_EQ(idioms, (std::map<std::string, int>{{"iphone", 8}, {"ipad", 9}, {"ios-marketing", 1}}));
  // Sizes of the same pixel count share a file: 13 images and Contents.json.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.File("ios/AppIcon.appiconset")), fs::directory_iterator()), 14);
}

}  // namespace
}  // namespace velmora
