// velmora-cli's masters: which master serves which size, SVG drawings
// rendered at each size (against librsvg's own rsvg-convert), JPEG, GIF and
// WebP recognised by content whatever the name, the failures of a broken
// master, and the Linux icon theme checked against the hicolor theme's index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "graphics/core/errors.h"
#include "graphics/picture.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/master_set.h"
#include "tests/icons/packager/packager_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A source that draws every size in one grey level, its mark.
class MarkSource : public PictureSource {
 public:
  // The mark is stored as one byte, so a source can stand for at most 256 different masters.
  explicit MarkSource(std::uint8_t mark) : mark_(mark) {}
  // The size only sets the edge of the picture; the red byte of any pixel tells which source drew
  // it.
  RgbaImage Render(int k) override {
    return test::MakePicture(k, k, [this](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = mark_, p[3] = 255; });
  }

 private:
  std::uint8_t mark_;
};

// Masters go in out of order (32, 256, 16, 32), so the lookup cannot lean on the order of adding.
// Size 17 is too large for the 16 master and goes to 32; 33 goes to 256, whose mark is 250 because
// 256 does not fit in a byte; 257 is above every master and falls back to the main picture.
TEST(MasterSet, EachSizeComesFromTheNearestMasterAtOrAboveIt) {
  MarkSource main(0), m16(16), m32(32), m256(250);
  // No row expects 99, so a set that kept the first master for 32 would fail at 17, 24 and 32.
  MarkSource replaced(99);
  MasterSet set(main);
  set.Add(32, replaced);
  set.Add(256, m256);
  set.Add(16, m16);
  set.Add(32, m32);  // the later master for a size wins
  const struct {
    int k;
    int mark;  // -1: the main picture
  } rows[] = {{1, 16},   {15, 16},  {16, 16},  {17, 32},   {24, 32},  {32, 32},
              {33, 250}, {48, 250}, {256, 250}, {257, -1}, {1024, -1}};
  for (const auto& row : rows) {
    const std::optional<int> serving = set.ServingSize(row.k);
    // The main picture's mark is 0, while -1 in the table means that no master serves the size.
    // Render and ServingSize are checked side by side because they must agree on the choice.
    const int expectedMark = row.mark < 0 ? 0 : row.mark;
    EXPECT_EQ(set.Render(row.k).pixels[0], expectedMark) << row.k;
    EXPECT_EQ(serving.has_value(), row.mark >= 0) << row.k;
  }
  // With no masters added, even the smallest size has no serving size.
  MasterSet none(main);
  EXPECT_FALSE(none.ServingSize(1).has_value());
}

TEST(MasterSet, APaddedIconTakesTheMasterOfThePicturesOwnEdge) {
  // 10 % padding leaves a 16-pixel picture in a 20-pixel icon: the 16
  // master draws it, not the main picture that serves 20.
  MarkSource main(0), m16(16);
  MasterSet set(main);
  set.Add(16, m16);
  IconRenderer renderer(set);
  // Padding of 10 % takes 2 pixels from each side of 20, which leaves 20 - 2 * 2 = 16.
  const RgbaImage icon = renderer.Icon(20, 10, Rgb{255, 255, 255});
  // The centre lies inside the picture and shows its mark, where the main picture would give 0.
  // The corner lies in the padding and shows the white background.
  EXPECT_EQ(icon.Pixel(10, 10)[0], 16);
  EXPECT_EQ(icon.Pixel(0, 0)[0], 255);
}

TEST(MasterKinds, TheWindowsLoadRulesStillRefuseTheNewKinds) {
  test::TempDir dir;
  // LoadPicture goes by the extension here, so the expected message for logo.svg ends in "(.svg)".
  for (const char* name : {"logo.svg", "photo.jpg", "tiles.gif", "disc.webp"}) {
    fs::copy_file(test::DataPath(std::string("masters/") + name), dir.File(name));
    try {
      LoadPicture(dir.File(name));
      // Without this line a successful load would pass unnoticed, since the only expectation sits
      // in the handler.
      ADD_FAILURE() << name << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()), "Unknown picture file extension (." + ExtensionOf(name) + ")");
    }
  }
}

// The picture of one PNG file, straight RGBA.
RgbaImage PngPicture(const std::string& path) { return test::DecodeToRgba(test::ReadFile(path)); }

// The largest difference between two pictures of one size, compared
// premultiplied (the colour of a nearly transparent pixel carries no weight).
int LargestDifference(const RgbaImage& a, const RgbaImage& b) {
  // A size mismatch is reported here without stopping, because the fatal assertions of googletest
  // work only in functions that return void.
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  // 256 is larger than any difference of two bytes, so the result exceeds every tolerance, and the
  // loop never reads past the shorter buffer.
  if (a.pixels.size() != b.pixels.size()) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
    const int alphaA = a.pixels[i + 3], alphaB = b.pixels[i + 3];
    // Alpha is compared on its own: two black pixels of different alpha have equal premultiplied
    // colours and would otherwise seem the same.
    largest = std::max(largest, std::abs(alphaA - alphaB));
    // Dividing by 255 brings the products back to the scale of a byte and drops the fraction. Reds
    // of 200 and 100 at alpha 2 give |400 - 200| / 255 = 0, while at alpha 255 they give 100.
    for (int c = 0; c < 3; ++c)
      largest = std::max(largest, std::abs(a.pixels[i + c] * alphaA - b.pixels[i + c] * alphaB) / 255);
  }
  return largest;
}

// Renders the drawing to an n x n PNG at the path out and reads it back, so a second call with the
// same path replaces the first file. Without a background the picture keeps its transparency. The
// background goes into the command unquoted and must be a single plain word for the shell.
RgbaImage RsvgConvert(const std::string& svg, int n, const std::string& out, const char* background = nullptr) {
  const std::string command = "rsvg-convert -w " + std::to_string(n) + " -h " + std::to_string(n) +
                              (background ? std::string(" -b ") + background : "") + " -o " + test::Quote(out) +
                              " " + test::Quote(svg);
  const test::ProcessResult r = test::RunShell(command);
  EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
  return PngPicture(out);
}

TEST(SvgMasters, EachSizeIsRenderedAtThatSizeAsRsvgConvertDoes) {
  // The hairline and the soft disc edge would blur if a small size were
  // shrunk from a large rendering; rendered at its size, each icon matches
  // librsvg's own converter within rounding.
  test::TempDir dir;
  fs::copy_file(test::DataPath("masters/logo.svg"), dir.File("logo.svg"));
  // The folder for --out is made beforehand; the theme folder is left to the run.
  fs::create_directory(dir.File("set"));
  const test::ProcessResult r =
      test::RunCli("--linux theme --name logo --background none --preset windows --out set logo.svg", dir.Path());
  ASSERT_EQ(r.status, 0) << r.err;
  // The reference is rendered anew at each size, so both sides start from the drawing and neither
  // is scaled from another picture.
  for (const int n : {16, 22, 48, 256}) {
    const std::string edge = std::to_string(n) + "x" + std::to_string(n);
    const RgbaImage reference = RsvgConvert(dir.File("logo.svg"), n, dir.File("ref.png"));
    EXPECT_LE(LargestDifference(PngPicture(dir.File("theme/hicolor/" + edge + "/apps/logo.png")), reference), 1) << n;
  }
  // The NxN.png set: the same drawing over white.
  for (const int n : {16, 48}) {
    const std::string edge = std::to_string(n) + "x" + std::to_string(n);
    // The reference is opaque white behind the drawing although the run had --background none. As
    // alpha is compared too, the files of the set must be opaque, unlike the theme's icons.
    const RgbaImage reference = RsvgConvert(dir.File("logo.svg"), n, dir.File("ref.png"), "white");
    EXPECT_LE(LargestDifference(PngPicture(dir.File("set/" + edge + ".png")), reference), 1) << n;
  }
  // The scalable icon must be the master byte for byte, not a rewritten drawing.
  EXPECT_EQ(test::ReadFile(dir.File("theme/hicolor/scalable/apps/logo.svg")), test::ReadFile(dir.File("logo.svg")));
}

TEST(SvgMasters, ABrokenMasterNamesItsFileAndFails) {
  using namespace std::string_literals;
  // The last two rows carry content that contradicts their names: SVG text called drawing.png and
  // a WebP header called photo.jpg. Their messages show that the content picks the reader.
  const struct {
    const char* name;
    // A std::string, because the WebP row holds zero bytes. Its s suffix keeps the full length; a
    // plain literal would be cut after "RIFF" and the one byte that follows.
    std::string content;
    const char* start;  // of the message, after which the reader's reason follows
  } rows[] = {
      {"cut.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect", "Cannot read SVG file \""},
      {"text.svg", "not a drawing at all", "Cannot read SVG file \""},
      {"drawing.png", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>",
       "Cannot read SVG file \""},
      {"photo.jpg", "RIFF\x20\0\0\0WEBPVP8 \x10\0\0\0garbage garbage!"s, "Invalid WebP content: "},
  };
  for (const auto& row : rows) {
    test::TempDir dir;
    test::WriteFile(dir.File(row.name), test::Bytes(row.content.begin(), row.content.end()));
    const test::ProcessResult r = test::RunCli(std::string("--ico app.ico ") + row.name, dir.Path());
    EXPECT_EQ(r.status, 1) << row.name;
    // Searching backwards from position 0 can only match at the very start, so nothing may be
    // printed before the message.
    EXPECT_EQ(r.err.rfind(row.start, 0), 0u) << r.err;
    if (std::string_view(row.start).starts_with("Cannot read SVG")) {
      // The start text ends with the opening quote, so the path must be found exactly at its
      // length. The path is made canonical because the message names the file in full, with
      // symbolic links in the temporary folder's path resolved.
      EXPECT_EQ(r.err.find(fs::canonical(dir.Path()).string() + "/" + row.name + "\". "), std::string(row.start).size())
          << r.err;
    }
    EXPECT_TRUE(r.err.ends_with(".\n")) << r.err;
    // A failed run must not leave an icon behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir.File("app.ico"))) << row.name;
  }
}

// Prints one line for each file: the width, then the RGBA bytes in hex. The height is left out, so
// pictures must be square. For an .ico, pop() takes an arbitrary size from a set, so the file
// should hold just one.
constexpr const char* kPillowPictures = R"(
import sys
from PIL import Image
for path in sys.argv[1:]:
    im = Image.open(path)
    if im.format == 'ICO':
        im = im.ico.getimage(im.ico.sizes().pop())
    im = im.convert('RGBA')
    print(im.size[0], im.tobytes().hex())
)";

// Pictures decoded by Pillow, as straight RGBA.
std::vector<RgbaImage> PillowPictures(const std::vector<std::string>& paths) {
  const test::ProcessResult r = test::RunPillow(kPillowPictures, paths);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<RgbaImage> pictures;
  std::istringstream lines(r.out);
  int edge;
  std::string hex;
  // The loop ends at the first line that does not parse; the count compared after it shows whether
  // a picture is missing.
  while (lines >> edge >> hex) {
    RgbaImage image = RgbaImage::Allocate(edge, edge);
    // Byte i comes from digits 2i and 2i + 1, so byte 3 is read from digits 6 and 7. The second
    // bound stops at text that is too short, which leaves the remaining bytes as allocated.
    for (std::size_t i = 0; i < image.pixels.size() && 2 * i + 1 < hex.size(); ++i)
      image.pixels[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    pictures.push_back(std::move(image));
  }
  EXPECT_EQ(pictures.size(), paths.size());
  return pictures;
}

TEST(ContentMasters, JpegGifAndWebPAreReadByContentWhateverTheName) {
  const struct {
    const char* fixture;
    int tolerance;  // against Pillow's decoding: JPEG decoders may round differently
  } rows[] = {{"photo.jpg", 2}, {"tiles.gif", 0}, {"disc.webp", 0}};
  for (const auto& row : rows) {
    test::TempDir dir;
    // The extension comes without its dot, so photo.jpg gives the name "m.jpg".
    const std::string own = ExtensionOf(row.fixture);
    std::vector<std::string> icons;
    // Its own extension, another kind's extension, an unknown one, none.
    for (const std::string& name : {"m." + own, std::string("m.png"), std::string("m.bmp"), std::string("m.pic"),
                                   std::string("m")}) {
      fs::copy_file(test::DataPath(std::string("masters/") + row.fixture), dir.File(name));
      const std::string icon = name + ".ico";
      // One size only, as the Pillow script reads a single entry. The icon is later compared
      // directly with the fixture, so the fixtures must be 24 pixels square.
      const test::ProcessResult r =
          test::RunCli("--ico " + icon + " --sizes 24 --background none " + test::Quote(name), dir.Path());
      ASSERT_EQ(r.status, 0) << row.fixture << " as " << name << ": " << r.err;
      icons.push_back(dir.File(icon));
      // The copy is removed so that the next name is the only master in the folder.
      fs::remove(dir.File(name));
    }
    // All names must give identical bytes, which is why decoding the first icon is enough for the
    // comparison with Pillow.
    for (std::size_t i = 1; i < icons.size(); ++i)
      EXPECT_EQ(test::ReadFile(icons[i]), test::ReadFile(icons[0])) << row.fixture << " " << icons[i];
    const std::vector<RgbaImage> pictures = PillowPictures({icons[0], test::DataPath(std::string("masters/") + row.fixture)});
    // Fatal, because the next line indexes both pictures.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_LE(LargestDifference(pictures[0], pictures[1]), row.tolerance) << row.fixture;
  }
}

// A flat square of one colour, as a PNG file.
void WriteFlat(const std::string& path, int edge, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  test::WriteFile(path, test::RgbaPng(test::MakePicture(edge, edge, [=](int, int, std::uint8_t* p) {
                    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
                  })));
}

// Which of the test's masters shows in the middle of a PNG file.
char MasterIn(const std::string& path) {
  const RgbaImage picture = PngPicture(path);
  // One pixel is enough, since each master is told apart by its strongest channel. In the checks
  // the middle pixel (8, 8) is red 24, green 230, blue 40, which gives 'S'. Alpha is not looked
  // at, and a colour that fits no master gives '?', which no expectation accepts.
  const std::uint8_t* p = picture.Pixel(picture.width / 2, picture.height / 2);
  if (p[0] > 200 && p[1] < 50 && p[2] < 50) return 'M';  // main picture: red
  if (p[1] > 200 && p[0] < 50) return 'S';                // 16 master: green (checks)
  if (p[2] > 200 && p[0] < 50) return 'L';                // 48 master: blue
  return '?';
}

TEST(HandMadeMasters, EveryOutputDrawsEachSizeFromItsMaster) {
  test::TempDir dir;
  // The main picture is a drawing; the masters are PNG files of their size.
  const std::string red = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                          "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
  test::WriteFile(dir.File("main.svg"), test::Bytes(red.begin(), red.end()));
  // The 16 master, green checks fading out to its edges, must come out pixel
  // for pixel through the Lanczos filter, soft pixels included.
  const RgbaImage checks = test::MakePicture(16, 16, [](int x, int y, std::uint8_t* p) {
    // The distance to the nearest border, from 0 at the rim to 7 in the middle.
    const int edge = std::min(std::min(x, 15 - x), std::min(y, 15 - y));
    // Red reaches at most 3 * 15 = 45, which stays below the limit of 50 in MasterIn. The slopes
    // in x and y make a shifted or mirrored picture show up.
    p[0] = static_cast<std::uint8_t>(3 * x), p[1] = (x + y) % 2 ? 255 : 230, p[2] = static_cast<std::uint8_t>(5 * y);
    // Soft pixels run from 7 at the left rim to 7 + 41 * 3 + 12 = 142. None is fully transparent,
    // so NormalisedHex clears no colour and every pixel counts in the comparison.
    p[3] = static_cast<std::uint8_t>(edge >= 4 ? 255 : 7 + 41 * edge + x);
  });
  test::WriteFile(dir.File("small.png"), test::RgbaPng(checks));
  WriteFlat(dir.File("large.png"), 48, 0, 0, 255);
  fs::create_directory(dir.File("set"));
  // Kept in a variable because the check run at the end must repeat exactly these arguments.
  const std::string args =
      "--filter lanczos --master 16=small.png --master 48=large.png --preset windows --out set --ico app.ico "
      "--icns app.icns --android and --ios ios --linux theme --name app --background none main.svg";
  const test::ProcessResult r = test::RunCli(args, dir.Path());
  ASSERT_EQ(r.status, 0) << r.err;

  // The nearest master at or above the size draws the file: 22 and 32 go to the 48 master, and 64
  // is above both masters and goes to the main picture. Android's mdpi launcher icon is 48 pixels
  // and still takes the 48 master; hdpi is 72 and does not.
  const std::map<std::string, char> expected = {
      {"set/16x16.png", 'S'},
      {"set/32x32.png", 'L'},
      {"set/48x48.png", 'L'},
      {"set/256x256.png", 'M'},
      {"theme/hicolor/16x16/apps/app.png", 'S'},
      {"theme/hicolor/22x22/apps/app.png", 'L'},
      {"theme/hicolor/64x64/apps/app.png", 'M'},
      {"and/res/mipmap-mdpi/ic_launcher.png", 'L'},
      {"and/res/mipmap-hdpi/ic_launcher.png", 'M'},
      {"ios/AppIcon.appiconset/AppIcon-1024.png", 'M'},
  };
  for (const auto& [file, master] : expected) EXPECT_EQ(MasterIn(dir.File(file)), master) << file;
  // The middle pixel cannot show whether filtering changed the picture, so the 16 icon is compared
  // in full.
  EXPECT_EQ(test::NormalisedHex(PngPicture(dir.File("theme/hicolor/16x16/apps/app.png"))), test::NormalisedHex(checks));

  // The containers, read by Pillow: .ico entries and .icns types by size.
  const test::ProcessResult sizes = test::RunPillow(R"(
import sys
from PIL import Image
for path in sys.argv[1:]:
    im = Image.open(path)
    for size in sorted(im.info['sizes']):
        if im.format == 'ICO':
            frame = im.ico.getimage(size)
        else:
            im.size = size
            im.load()
            frame = im
        frame = frame.convert('RGBA')
        print(im.format, frame.size[0], *frame.getpixel((frame.size[0] // 2, frame.size[1] // 2)))
)",
                                                    {dir.File("app.ico"), dir.File("app.icns")});
  ASSERT_EQ(sizes.status, 0) << sizes.err;
  std::istringstream lines(sizes.out);
  std::string format;
  int edge, cr, cg, cb, ca, count = 0;
  while (lines >> format >> edge >> cr >> cg >> cb >> ca) {
    ++count;
    // The main picture is tested first, then green, then blue; the colours of the three masters do
    // not overlap above 200.
    const char shown = cr > 200 ? 'M' : cg > 200 ? 'S' : cb > 200 ? 'L' : '?';
    EXPECT_EQ(shown, edge <= 16 ? 'S' : edge <= 48 ? 'L' : 'M') << format << " " << edge;
  }
  // A line that does not parse ends the loop early, so the count guards against passing with few
  // or no entries read.
  EXPECT_GT(count, 8);

  // A check run finds every file as the run wrote it.
  const test::ProcessResult check = test::RunCli("--check " + args, dir.Path());
  // Status 0 requires a second run to reproduce what is on disk, so the output must not vary
  // between runs.
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// The sections of a freedesktop index.theme: name to key to value.
std::map<std::string, std::map<std::string, std::string>> ReadIndexTheme(const std::string& path) {
  // Keys ahead of the first header would land in a section with an empty name, and a repeated key
  // keeps its last value.
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Empty lines were skipped above, which front() and back() rely on.
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (const std::size_t eq = line.find('='); eq != std::string::npos) {
      // The split is at the first '=', so later ones stay in the value. Spaces around the sign are
      // kept as well.
      sections[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return sections;
}

TEST(LinuxTheme, FoldersAreTheHicolorThemesApplicationFolders) {
  // Not const, because the lookups below use operator[], which adds an empty section for an
  // unknown name.
  auto index = ReadIndexTheme(test::DataPath("hicolor/index.theme"));
  std::set<std::string> listed;
  std::istringstream directories(index["Icon Theme"]["Directories"]);
  // The entries are folder names such as "16x16/apps", which are also the names of the sections
  // that describe them.
  for (std::string d; std::getline(directories, d, ',');) listed.insert(d);
  // An index file that cannot be opened yields an empty map, and the test stops here instead of
  // blaming each folder.
  ASSERT_FALSE(listed.empty());

  test::TempDir dir;
  fs::copy_file(test::DataPath("masters/logo.svg"), dir.File("logo.svg"));
  const test::ProcessResult r =
      test::RunCli("--linux share/icons --name org.example.Logo --background none logo.svg", dir.Path());
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path theme = dir.File("share/icons/hicolor");
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(theme)) {
    if (!entry.is_regular_file()) continue;
    // Relative to the theme's root, so the text matches the index's own spelling.
    const std::string folder = fs::relative(entry.path().parent_path(), theme).string();
    written.insert(folder);
    EXPECT_TRUE(listed.count(folder)) << folder << " is no folder of the hicolor theme";
    // For a folder missing from the index this is an empty section, and at() then throws and ends
    // the test; the expectation above has already named the folder.
    const auto& section = index[folder];
    EXPECT_EQ(section.at("Context"), "Applications") << folder;
    if (entry.path().extension() == ".svg") {
      // The drawing goes where any size from the smallest may be drawn.
      EXPECT_EQ(section.at("Type"), "Scalable") << folder;
      EXPECT_EQ(section.at("MinSize"), "1") << folder;
      EXPECT_EQ(entry.path().filename(), "org.example.Logo.svg");
    } else {
      EXPECT_EQ(entry.path().filename(), "org.example.Logo.png");
      const RgbaImage picture = PngPicture(entry.path().string());
      // The index holds text, so the width is turned into text: a 22-pixel icon must lie in a
      // section with Size=22.
      EXPECT_EQ(std::to_string(picture.width), section.at("Size")) << folder;
      EXPECT_EQ(picture.height, picture.width) << folder;
    }
  }
  // The loop judges only the files it meets; comparing the whole set also catches a size that was
  // never written.
  EXPECT_EQ(written, (std::set<std::string>{"16x16/apps", "22x22/apps", "24x24/apps", "32x32/apps", "48x48/apps",
                                            "64x64/apps", "128x128/apps", "256x256/apps", "512x512/apps",
                                            "scalable/apps"}));

  // A raster master has no scalable icon.
  fs::copy_file(test::DataPath("masters/disc.webp"), dir.File("disc.webp"));
  ASSERT_EQ(test::RunCli("--linux raster --name disc disc.webp", dir.Path()).status, 0);
  // The raster master still gets the large sizes; only the scalable folder must be absent.
  EXPECT_TRUE(fs::exists(dir.File("raster/hicolor/512x512/apps/disc.png")));
  EXPECT_FALSE(fs::exists(dir.File("raster/hicolor/scalable")));
}

TEST(MasterOptions, UsageErrors) {
  // The messages are prefixes, so rows may leave off the rest of a text. Sizes 0 and 4097 are
  // refused with the same message as 'x', which is no number.
  const struct {
    const char* args;
    const char* message;
  } rows[] = {
      {"--master 16 a.png", "--master: '16' is not SIZE=FILE"},
      {"--master 0=s.png a.png", "--master: '0=s.png' is not SIZE=FILE"},
      {"--master 4097=s.png a.png", "--master: '4097=s.png' is not SIZE=FILE"},
      {"--master x=s.png a.png", "--master: 'x=s.png' is not SIZE=FILE"},
      {"--master 16= a.png", "--master: 16= needs a file"},
      {"--master 16=s.png --master 16=t.png a.png", "--master: 16 is given twice"},
      {"--master 16=s.png a.png b.png", "--master takes one picture"},
      {"--linux out a.png", "--linux needs --name NAME"},
      {"--name app a.png", "--name needs --linux"},
      {"--linux out --name ../app a.png", "--name: '../app' starts with '.'"},
      {"--linux out --name a/b a.png", "--name: 'a/b' may only hold"},
      {"--linux out --name .hidden a.png", "--name: '.hidden' starts with '.'"},
      {"--linux out --name 'my app' a.png", "--name: 'my app' may only hold"},
      {"--linux out --name= a.png", "--name needs a name"},
  };
  for (const auto& row : rows) {
    // The folder is empty, so none of the named pictures exist. The expected messages therefore
    // require the arguments to be judged before any file is opened.
    test::TempDir dir;
    const test::ProcessResult r = test::RunCli(row.args, dir.Path());
    // Usage errors exit with 2, which sets them apart from the 1 of a master that cannot be read.
    EXPECT_EQ(r.status, 2) << row.args;
    EXPECT_EQ(r.err.rfind(std::string("velmora-cli: ") + row.message, 0), 0u) << row.args << "\n" << r.err;
    EXPECT_TRUE(fs::is_empty(dir.Path())) << row.args;
  }
}

}  // namespace
}  // namespace velmora
