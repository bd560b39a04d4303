// The splash screens as their consumers read them: every XML file by
// xmllint, the Android resources by the resource compiler (aapt) and by their
// names and sizes, the asset catalog entries by a JSON parser and the sizes
// of the files they name, the web's tags by an HTML parser against the
// pictures' sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "graphics/png/image.h"
#include "icons/packager/android_splash.h"
#include "icons/packager/file_pipeline.h"
#include "icons/packager/ios_splash.h"
#include "icons/packager/style_values.h"
#include "icons/packager/web_splash.h"
#include "tests/icons/packager/packager_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Checks an Android res/ folder of the splash set. argv: res folder, light
// and dark colour, "icon-background" or "-", "brand" or "-", style name,
// parent, night parent. Prints per density the drawables' sizes and the box
// of their visible pixels.
constexpr const char* kCheckAndroid = R"(
import sys, os
import xml.etree.ElementTree as ET
from PIL import Image
res, light, dark, icon_bg, brand, style_name, parent, night_parent = sys.argv[1:]
A = '{http://schemas.android.com/apk/res/android}'
def colours(folder):
    root = ET.parse(os.path.join(res, folder, 'velmora_splash_colors.xml')).getroot()
    return {c.get('name'): c.text for c in root.findall('color')}
day, night = colours('values'), colours('values-night')
assert day['velmora_splash_background'] == light and night['velmora_splash_background'] == dark, (day, night)
def resolve(ref):
    kind, name = ref[1:].split('/')
    if kind == 'color':
        assert name in day, ref
        return name
    assert kind == 'drawable', ref
    for d in ('mdpi', 'hdpi', 'xhdpi', 'xxhdpi', 'xxxhdpi'):
        assert os.path.exists(os.path.join(res, 'drawable-' + d, name + '.png')), (d, ref)
    return name
for folder, want_parent in (('values-v31', parent), ('values-night-v31', night_parent)):
    [style] = ET.parse(os.path.join(res, folder, 'velmora_splash_theme.xml')).getroot().findall('style')
    assert style.get('name') == style_name and style.get('parent') == want_parent, (folder, style.attrib)
    items = {i.get('name'): resolve(i.text) for i in style.findall('item')}
    want = {'android:windowSplashScreenBackground', 'android:windowSplashScreenAnimatedIcon'}
    if icon_bg != '-': want.add('android:windowSplashScreenIconBackgroundColor')
    if brand != '-': want.add('android:windowSplashScreenBrandingImage')
    assert set(items) == want, (folder, items)
    if icon_bg != '-': assert day[items['android:windowSplashScreenIconBackgroundColor']] == icon_bg
backgrounds = sorted(f for f in os.listdir(res) if f.startswith('drawable') and not f.endswith('dpi'))
print('backgrounds', *backgrounds)
for folder in backgrounds:
    layers = ET.parse(os.path.join(res, folder, 'launch_background.xml')).getroot()
    assert layers.tag == 'layer-list', layers.tag
    ground, logo = layers.findall('item')
    assert resolve(ground.get(A + 'drawable')) == 'velmora_splash_background'
    bitmap = logo.find('bitmap')
    assert bitmap.get(A + 'gravity') == 'center', bitmap.attrib
    resolve(bitmap.get(A + 'src'))
for d in ('mdpi', 'hdpi', 'xhdpi', 'xxhdpi', 'xxxhdpi'):
    folder = os.path.join(res, 'drawable-' + d)
    names = sorted(os.listdir(folder))
    for name in names:
        im = Image.open(os.path.join(folder, name))
        assert im.mode == 'RGBA', (d, name, im.mode)
        print(d, name[:-4], im.size[0], im.size[1], *im.getchannel('A').getbbox())
)";

// Checks an iOS launch screen. argv: storyboard, catalog, logo image name,
// colour set name. Prints the logo's scales and pixel sizes and the colours.
constexpr const char* kCheckIos = R"(
import sys, os, json
import xml.etree.ElementTree as ET
from PIL import Image
storyboard, catalog, logo, colour = sys.argv[1:]
doc = ET.parse(storyboard).getroot()
assert doc.get('launchScreen') == 'YES' and doc.get('type').endswith('.Storyboard.XIB'), doc.attrib
ids = [e.get('id') for e in doc.iter() if e.get('id')]
assert len(ids) == len(set(ids)), ids
[vc] = doc.iter('viewController')
assert doc.get('initialViewController') == vc.get('id')
view = vc.find('view')
assert view.find("color[@key='backgroundColor']").get('name') == colour
[image] = view.find('subviews').findall('imageView')
assert image.get('image') == logo and image.get('translatesAutoresizingMaskIntoConstraints') == 'NO'
centred = {(c.get('firstItem'), c.get('firstAttribute'), c.get('secondItem'), c.get('secondAttribute'))
           for c in view.find('constraints')}
assert centred == {(image.get('id'), a, view.get('id'), a) for a in ('centerX', 'centerY')}, centred
resources = doc.find('resources')
assert resources.find("image[@name='%s']" % logo) is not None and resources.find("namedColor[@name='%s']" % colour) is not None
points = float(resources.find('image').get('width'))
imageset = os.path.join(catalog, logo + '.imageset')
contents = json.load(open(os.path.join(imageset, 'Contents.json')))
assert contents['info']['version'] == 1
for entry in contents['images']:
    scale = int(entry['scale'][:-1])
    im = Image.open(os.path.join(imageset, entry['filename']))
    assert im.size == (points * scale,) * 2, (entry, im.size)
    print(entry['idiom'], entry['scale'], im.size[0], im.mode)
assert sorted(os.listdir(imageset)) == sorted([e['filename'] for e in contents['images']] + ['Contents.json'])
colours = json.load(open(os.path.join(catalog, colour + '.colorset', 'Contents.json')))
for entry in colours['colors']:
    c = entry['color']['components']
    appearance = [a['value'] for a in entry.get('appearances', []) if a['appearance'] == 'luminosity']
    print(entry['idiom'], appearance[0] if appearance else 'any', entry['color']['color-space'], c['red'], c['green'], c['blue'], c['alpha'])
)";

// Checks the web's startup images. argv: folder, snippet file, dark colour
// as "r,g,b". Every tag's picture exists at the media query's size; prints
// the number of tags, of pictures, and of distinct media queries.
constexpr const char* kCheckWeb = R"(
import sys, os, re
from PIL import Image
folder, snippet, dark = sys.argv[1:]
dark = tuple(int(v) for v in dark.split(','))
parser = LinkTags()
parser.feed(open(os.path.join(folder, snippet)).read())
media = set()
for link in parser.links:
    assert link['rel'] == 'apple-touch-startup-image' and link['href'].startswith('/'), link
    m = re.fullmatch(r'\(device-width: (\d+)px\) and \(device-height: (\d+)px\) and \(-webkit-device-pixel-ratio: (\d)\)'
                     r' and \(orientation: (portrait|landscape)\)( and \(prefers-color-scheme: (light|dark)\))?', link['media'])
    assert m, link['media']
    w, h, r = int(m[1]), int(m[2]), int(m[3])
    size = (w * r, h * r) if m[4] == 'portrait' else (h * r, w * r)
    im = Image.open(os.path.join(folder, link['href'][1:]))
    assert im.size == size and im.mode == 'RGB', (link, im.size, im.mode)
    corner = im.getpixel((0, 0))
    assert (corner == dark) == (m[6] == 'dark'), (link, corner)
    assert im.getpixel((size[0] // 2, size[1] // 2)) == (200, 30, 40), link
    media.add(link['media'])
pictures = [n for n in os.listdir(folder) if n.endswith('.png')]
print(len(parser.links), len(pictures), len(media))
)";

// A plain opaque square, so that the box of visible pixels is the logo's box.
RgbaImage SolidPicture(int width, int height, Rgb colour) {
  return test::MakePicture(width, height, [colour](int, int, std::uint8_t* p) {
    p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = 255;
  });
}

class Splash : public ::testing::Test {
 protected:
  void SetUp() override {
    logoPicture_.LoadFromBytes(test::RgbaPng(SolidPicture(64, 64, {200, 30, 40})));
    brandPicture_.LoadFromBytes(test::RgbaPng(SolidPicture(300, 60, {10, 20, 250})));
  }

  // Writes the files as a run does, two threads making them.
  static void Write(const std::vector<PlannedFile>& files) {
    MakeInOrder(files, 2, [](const PlannedFile& file, Bytes bytes) {
      MakeFolders(fs::path(file.path).parent_path().string());
      ReplaceFile(file.path, bytes);
    });
  }

  // xmllint --noout over every file of the folder with one of the endings.
  test::ProcessResult XmlLint(const std::string& folder) {
    return test::RunShell("find . \\( -name '*.xml' -o -name '*.storyboard' \\) -print0 | xargs -0 xmllint --noout", folder);
  }

  TPngImage logoPicture_, brandPicture_;
  IconRenderer logo_{logoPicture_, ResampleFilter::Box};
  GraphicSource brand_{brandPicture_, ResampleFilter::Box};
  test::TempDir dir_;
};

double Scale(const std::string& density) {
  static const std::map<std::string, double> scales = {
      {"mdpi", 1}, {"hdpi", 1.5}, {"xhdpi", 2}, {"xxhdpi", 3}, {"xxxhdpi", 4}};
  return scales.at(density);
}

TEST_F(Splash, AndroidResourcesResolveWithThePlatformSizes) {
  struct Case {
    const char* name;
    std::optional<Rgb> iconBackground;
    bool brand;
    AndroidSplashTheme theme;
    const char* nightParent;  // as the night theme must show it
    const char* backgrounds;  // the folders of the launch background
  };
  const Case cases[] = {
      {"flutter", std::nullopt, false,
       {"LaunchTheme", "@android:style/Theme.Light.NoTitleBar", "@android:style/Theme.Black.NoTitleBar",
        "velmora_splash_theme.xml", "launch_background", {"drawable", "drawable-v21", "drawable-night"}},
       "@android:style/Theme.Black.NoTitleBar", "drawable drawable-night drawable-v21"},
      {"capacitor", Rgb{0, 170, 136}, true, {"AppTheme.NoActionBarLaunch", "AppTheme.NoActionBar", ""}, "AppTheme.NoActionBar",
       "drawable drawable-night"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplashStyle style;
    style.lightBackground = {250, 240, 230};
    style.darkBackground = {16, 32, 48};
    style.iconBackground = c.iconBackground;
    style.brand = c.brand ? &brand_ : nullptr;
    const std::string module = dir_.File(c.name);
    Write(PlanAndroidSplash(logo_, module, style, c.theme));

    const test::ProcessResult lint = XmlLint(module);
    EXPECT_EQ(lint.status, 0) << lint.err;
    const std::string iconBackground = c.iconBackground ? ColourText(*c.iconBackground) : "-";
    const test::ProcessResult r =
        test::RunPillow(kCheckAndroid, {module + "/res", "#FAF0E6", "#102030", iconBackground, c.brand ? "brand" : "-",
                                        c.theme.styleName, c.theme.parent, c.nightParent});
    ASSERT_EQ(r.status, 0) << r.err;

    std::istringstream lines(r.out);
    std::string backgrounds;
    std::getline(lines, backgrounds);
    EXPECT_EQ(backgrounds, std::string("backgrounds ") + c.backgrounds);
    std::map<std::string, int> drawables;
    for (std::string density, name; lines >> density >> name;) {
      int width, height, left, top, right, bottom;
      lines >> width >> height >> left >> top >> right >> bottom;
      SCOPED_TRACE(density + " " + name);
      ++drawables[name];
      const double scale = Scale(density);
      const int boxWidth = right - left, boxHeight = bottom - top;
      if (name == "velmora_splash_icon") {
        // 240 dp with the logo in the 160 dp circle, else 288 in 192.
        const double icon = (c.iconBackground ? 240 : 288) * scale, circle = (c.iconBackground ? 160 : 192) * scale;
        EXPECT_EQ(width, static_cast<int>(icon));
        EXPECT_EQ(height, width);
        EXPECT_EQ(boxWidth, boxHeight);
        EXPECT_LE(boxWidth * std::sqrt(2.0), circle) << "the logo's corners stay inside the circle";
        EXPECT_GT(boxWidth * std::sqrt(2.0), circle - 2) << "and fill it";
        EXPECT_NEAR(left + boxWidth / 2.0, icon / 2, 0.5);
        EXPECT_NEAR(top + boxHeight / 2.0, icon / 2, 0.5);
      } else if (name == "velmora_splash_brand") {
        // 200 x 80 dp; the 5:1 wordmark fills the width at 200 x 40.
        EXPECT_EQ(width, static_cast<int>(200 * scale));
        EXPECT_EQ(height, static_cast<int>(80 * scale));
        EXPECT_EQ(boxWidth, width);
        EXPECT_EQ(boxHeight, static_cast<int>(40 * scale));
        EXPECT_EQ(top, (height - boxHeight) / 2);
      } else {
        // Older Androids: the logo as large as Android 12 shows it; with an
        // icon background, its 160 dp circle around it.
        ASSERT_EQ(name, "velmora_splash_logo");
        EXPECT_EQ(width, c.iconBackground ? static_cast<int>(160 * scale) : static_cast<int>(192 * scale / std::sqrt(2.0)));
        EXPECT_EQ(boxWidth, width);
      }
    }
    EXPECT_EQ(drawables, (c.brand ? std::map<std::string, int>{{"velmora_splash_brand", 5}, {"velmora_splash_icon", 5},
                                                                 {"velmora_splash_logo", 5}}
                                   : std::map<std::string, int>{{"velmora_splash_icon", 5}, {"velmora_splash_logo", 5}}));
  }
}

TEST_F(Splash, AndroidLegacyLogoWithIconBackgroundIsTheColouredCircle) {
  SplashStyle style;
  style.iconBackground = Rgb{0, 170, 136};
  Write(PlanAndroidSplash(logo_, dir_.Path(), style, {"LaunchTheme", "", ""}));
  const RgbaImage bitmap = test::DecodeToRgba(test::ReadFile(dir_.File("res/drawable-mdpi/velmora_splash_logo.png")));
  ASSERT_EQ(bitmap.width, 160);
  EXPECT_EQ(bitmap.Pixel(0, 0)[3], 0) << "outside the circle";
  const std::uint8_t* rim = bitmap.Pixel(80, 3);  // inside the circle, outside the logo's box
  EXPECT_EQ(std::vector<int>(rim, rim + 4), (std::vector<int>{0, 170, 136, 255}));
  const std::uint8_t* centre = bitmap.Pixel(80, 80);
  EXPECT_EQ(std::vector<int>(centre, centre + 4), (std::vector<int>{200, 30, 40, 255}));
}

// The resource compiler of Debian's aapt with the framework resources of
// android-framework-res (API 29, before the splash screen's attributes):
// without the v31 themes the set compiles, and the compiled table holds the
// night background; with them, the v31 folders are taken and the only
// faults are the four attributes this framework does not have yet.
TEST_F(Splash, AndroidResourcesCompileWithAapt) {
  SplashStyle style;
  style.darkBackground = {16, 32, 48};
  style.iconBackground = Rgb{0, 170, 136};
  style.brand = &brand_;
  Write(PlanAndroidSplash(logo_, dir_.File("module"), style,
                          {"AppTheme.NoActionBarLaunch", "@android:style/Theme.Light.NoTitleBar", ""}));
  const std::string manifest =
      "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\"com.example.splash\">\n"
      "    <application android:label=\"Splash\"/>\n</manifest>\n";
  test::WriteFile(dir_.File("AndroidManifest.xml"), TextBytes(manifest));
  const std::string aapt =
      "aapt package -f -M AndroidManifest.xml -I /usr/share/android-framework-res/framework-res.apk -F out.apk -S ";
  ASSERT_EQ(test::RunShell("cp -r module/res old && rm -r old/values-v31 old/values-night-v31", dir_.Path()).status, 0);
  const test::ProcessResult old = test::RunShell(aapt + "old && aapt dump resources out.apk", dir_.Path());
  ASSERT_EQ(old.status, 0) << old.err;
  EXPECT_NE(old.out.find("config night-v8:\n        resource 0x7f030000 com.example.splash:color/velmora_splash_background: "
                         "t=0x1d d=0xff102030"),
            std::string::npos)
      << old.out;

  const test::ProcessResult v31 = test::RunShell(aapt + "module/res", dir_.Path());
  EXPECT_NE(v31.status, 0);
  std::istringstream lines(v31.err);
  std::map<std::string, int> missing;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const std::string::size_type at = line.find("No resource found that matches the given name: attr 'android:");
    ASSERT_NE(at, std::string::npos) << line;
    ++missing[line.substr(line.find("android:", at), line.rfind('\'') - line.find("android:", at))];
  }
  EXPECT_EQ(missing, (std::map<std::string, int>{{"android:windowSplashScreenAnimatedIcon", 2},
                                                 {"android:windowSplashScreenBackground", 2},
                                                 {"android:windowSplashScreenBrandingImage", 2},
                                                 {"android:windowSplashScreenIconBackgroundColor", 2}}));
}

TEST_F(Splash, AndroidThemeNeedsAStyleName) {
  EXPECT_THROW(PlanAndroidSplash(logo_, dir_.Path(), {}, {}), std::invalid_argument);
}

TEST_F(Splash, IosStoryboardAndCatalogEntriesAgree) {
  SplashStyle style;
  style.lightBackground = {255, 255, 255};
  style.darkBackground = {0x12, 0x34, 0x56};
  IosSplashPlaces places{dir_.File("Runner/Base"), dir_.File("Runner/Assets.xcassets")};
  Write(PlanIosSplash(logo_, style, places));
  const std::string storyboard = places.storyboardFolder + "/LaunchScreen.storyboard";
  const test::ProcessResult lint = XmlLint(dir_.Path());
  EXPECT_EQ(lint.status, 0) << lint.err;
  const test::ProcessResult r =
      test::RunPillow(kCheckIos, {storyboard, places.catalogFolder, places.logoImage, places.backgroundColour});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string points = std::to_string(SplashLogoPoints());
  EXPECT_EQ(r.out, "universal 1x " + points + " RGBA\nuniversal 2x " + std::to_string(2 * SplashLogoPoints()) +
                       " RGBA\nuniversal 3x " + std::to_string(3 * SplashLogoPoints()) +
                       " RGBA\n"
                       "universal any srgb 0xFF 0xFF 0xFF 1.000\n"
                       "universal dark srgb 0x12 0x34 0x56 1.000\n");
}

TEST_F(Splash, LaunchImagesOverTheDecodedLimitAreRefused) {
  // 2500 x 2500 x 4 is exactly the limit.
  EXPECT_NO_THROW(CheckLaunchImageSize("a.png", 2500, 2500));
  EXPECT_THROW(CheckLaunchImageSize("a.png", 2500, 2501), ELaunchImageTooLarge);
  EXPECT_THROW(CheckLaunchImageSize("a.png", 1LL << 40, 1LL << 40), ELaunchImageTooLarge) << "no overflow";

  // A logo of 834 points is 2502 pixels at 3x: the plan fails before
  // anything is made, naming the file.
  IosSplashPlaces places{dir_.File("Base"), dir_.File("Assets.xcassets")};
  places.logoPoints = 834;
  try {
    PlanIosSplash(logo_, {}, places);
    FAIL() << "planned a launch image iOS refuses";
  } catch (const ELaunchImageTooLarge& e) {
    EXPECT_NE(std::string(e.what()).find("VelmoraSplashLogo@3x.png\" of 2502 x 2502 pixels"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(fs::exists(places.catalogFolder));
  places.logoPoints = 833;
  EXPECT_NO_THROW(PlanIosSplash(logo_, {}, places));

  // The web's startup images are launch images too.
  const AppleScreen huge[] = {{1500, 2000, 2}};
  WebStartupOptions web;
  web.screens = huge;
  EXPECT_THROW(PlanWebStartupImages(logo_, dir_.File("web"), {}, web), ELaunchImageTooLarge);
}

TEST_F(Splash, WebStartupImagesMatchTheirMediaQueries) {
  SplashStyle style;
  style.darkBackground = {20, 20, 20};
  // A phone of ratio 3, a phone of ratio 2 and the largest iPad: every
  // picture of the whole table is made the same way.
  const AppleScreen screens[] = {{430, 932, 3}, {375, 667, 2}, {1032, 1376, 2}};
  struct Case {
    bool compact;
    int tags, pictures;
  };
  for (const Case c : {Case{false, 12, 12}, Case{true, 3, 3}}) {
    SCOPED_TRACE(c.compact ? "compact" : "full");
    const std::string folder = dir_.File(c.compact ? "compact" : "full");
    WebStartupOptions options;
    options.compact = c.compact;
    options.screens = screens;
    Write(PlanWebStartupImages(logo_, folder, style, options));
    const test::ProcessResult r =
        test::RunPillow(test::kPythonLinkTags + std::string(kCheckWeb), {folder, options.snippetFile, "20,20,20"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream counts(r.out);
    int tags = 0, pictures = 0, media = 0;
    counts >> tags >> pictures >> media;
    EXPECT_EQ(tags, c.tags);
    EXPECT_EQ(pictures, c.pictures) << "one picture per pixel size, orientation and appearance";
    EXPECT_EQ(media, tags) << "no two tags for the same screen";
    const test::Bytes html = test::ReadFile(folder + "/" + options.snippetFile);
    EXPECT_EQ(std::string(html.begin(), html.end()), WebStartupHtml(options));
  }
  // The whole table: four tags a screen, or one in the compact set.
  const auto screenCount = AppleScreens().size();
  EXPECT_EQ(WebStartupImages({}).size(), 4 * screenCount);
  WebStartupOptions compact;
  compact.compact = true;
  EXPECT_EQ(WebStartupImages(compact).size(), screenCount);
}

TEST_F(Splash, AppleScreensAreDistinctAndWithinTheLaunchImageLimit) {
  std::map<std::pair<int, int>, int> pixelSizes;
  for (const AppleScreen& s : AppleScreens()) {
    EXPECT_LT(s.width, s.height) << "portrait";
    EXPECT_NO_THROW(CheckLaunchImageSize("screen", s.width * s.ratio, s.height * s.ratio)) << s.width << "x" << s.height;
    ++pixelSizes[{s.width * s.ratio, s.height * s.ratio}];
  }
  for (const auto& [size, count] : pixelSizes) EXPECT_EQ(count, 1) << size.first << "x" << size.second;
}

TEST_F(Splash, BrandFitsItsBoxAtItsAspectRatio) {
  struct Case {
    int width, height, boxWidth, boxHeight;
    FittedSize fitted;
  };
  const Case cases[] = {
      {300, 60, 200, 80, {200, 40}},    // wider than the box: fills the width
      {60, 300, 200, 80, {16, 80}},     // taller: fills the height
      {100, 40, 200, 80, {200, 80}},    // the box's own ratio, scaled up
      {20000, 1, 200, 80, {200, 1}},    // a hairline keeps one row
      {0, 0, 200, 80, {80, 80}},        // no size: square
  };
  for (const Case& c : cases) {
    const FittedSize f = FitInside(c.width, c.height, c.boxWidth, c.boxHeight);
    EXPECT_EQ(f.width, c.fitted.width) << c.width << "x" << c.height;
    EXPECT_EQ(f.height, c.fitted.height) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace velmora
