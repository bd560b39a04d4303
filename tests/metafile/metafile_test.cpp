// The metafile reader and renderer: what loads and what is refused, the
// picture's size, where shapes land under each mapping, fill rules, pens,
// paths, clipping, bitmaps, text, and damaged or hostile records.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <sstream>

#include "graphics/core/errors.h"
#include "graphics/metafile/metafile.h"
#include "graphics/metafile/play.h"
#include "graphics/metafile/records.h"
#include "graphics/picture.h"
#include "graphics/metafile/raster/text.h"
#include "tests/metafile/metafile_builder.h"
#include "tests/support/load_check.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::ColourRef;
using test::EmfBuilder;
using test::WmfBuilder;
namespace emr = test::emr;
namespace meta = test::meta;

constexpr Rgb kRed{255, 0, 0}, kBlack{0, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
const std::uint32_t kRedRef = ColourRef(255, 0, 0);

TSurface Draw(const Bytes& bytes, int n = 100) {
  TMetafile picture;
  picture.LoadFromBytes(bytes);
  TSurface surface(n, n);
  picture.StretchDraw(surface);
  return surface;
}

// The smallest box holding every pixel of the colour: left, top, right,
// bottom (inclusive), or all -1 when there is none.
std::array<int, 4> InkBox(const TSurface& s, Rgb colour) {
  std::array<int, 4> box{INT_MAX, INT_MAX, -1, -1};
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) == colour) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  if (box[2] < 0) box = {-1, -1, -1, -1};
  return box;
}

int Count(const TSurface& s, const std::function<bool(Rgb)>& pick) {
  int n = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) n += pick(s.Pixel(x, y));
  return n;
}

// A red, outline-free fill: the brush and pen every mapping case draws with.
EmfBuilder RedFill(int frameRight = 99) {
  EmfBuilder b(frameRight, frameRight);
  b.Stock(emr::NullPen).Brush(1, kRedRef);
  return b;
}

Bytes Patched(Bytes bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

// ------------------------------------------------------------------ loading

TEST(MetafileLoad, TellsFormatsApartByContent) {
  TMetafile emf, wmf;
  emf.LoadFromBytes(RedFill().Rect(0, 0, 10, 10).Build());
  wmf.LoadFromBytes(WmfBuilder(0, 0, 100, 100, 96).Build());
  EXPECT_EQ(emf.Kind(), TMetafile::Format::Enhanced);
  EXPECT_EQ(wmf.Kind(), TMetafile::Format::Placeable);

  // Through the load rules an enhanced metafile named .wmf loads too.
  test::TempDir dir;
  test::WriteFile(dir.File("named.wmf"), RedFill().Rect(0, 0, 10, 10).Build());
  EXPECT_NO_THROW(LoadPicture(dir.File("named.wmf")));
}

TEST(MetafileLoad, RefusesWhatIsNoMetafileOrIsDamaged) {
  const Bytes emf = RedFill().Rect(0, 0, 10, 10).Build();
  const Bytes wmf = WmfBuilder(0, 0, 100, 100, 96).Rec(meta::Rectangle, {40, 30, 20, 10}).Build();
  const std::size_t firstRecord = 108;  // after the builder's header record
  Bytes plainWmf(wmf.begin() + 22, wmf.end());  // the metafile without its placeable header
  Bytes noInch = WmfBuilder(0, 0, 100, 100, 0).Build();
  Bytes badType = wmf;
  badType[22] = 3;
  Bytes longHeader = wmf;
  longHeader[24] = 10;
  Bytes wmfZeroRecord = wmf;
  wmfZeroRecord[40] = 0;  // the first record's size, in words
  Bytes wmfLongRecord = Patched(wmf, 40, 0x1000);

  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"PNG signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0}},
      {"bitmap header", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}},
      {"metafile without placeable header", plainWmf},
      {"placeable checksum wrong", WmfBuilder(0, 0, 100, 100, 96).Build(false)},
      {"placeable header only", Bytes(wmf.begin(), wmf.begin() + 22)},
      {"units per inch 0", noInch},
      {"metafile header of unknown type", badType},
      {"metafile header of 10 words", longHeader},
      {"16-bit record of size 0", wmfZeroRecord},
      {"16-bit record past the end", wmfLongRecord},
      {"enhanced signature wrong", Patched(emf, 40, 0x20202020)},
      {"enhanced header record too short", Patched(emf, 4, 80)},
      {"enhanced file cut short", Bytes(emf.begin(), emf.end() - 12)},
      {"enhanced length beyond the file", Patched(emf, 48, static_cast<std::uint32_t>(emf.size() + 4))},
      {"enhanced record of size 0", Patched(emf, firstRecord + 4, 0)},
      {"enhanced record past the end", Patched(emf, firstRecord + 4, 0x10000)},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(test::LoadOutcome(PictureKind::Metafile, bytes), "invalid: Metafile is not valid") << name;

  // What the reader does not hold against a file: a record count that does
  // not match, bytes after the declared length, a checksum that is right.
  EXPECT_EQ(test::LoadOutcome(PictureKind::Metafile, Patched(emf, 52, 0xFFFFFFFF)), "ok");
  Bytes trailing = emf;
  trailing.insert(trailing.end(), {1, 2, 3});
  EXPECT_EQ(test::LoadOutcome(PictureKind::Metafile, trailing), "ok");
  EXPECT_EQ(test::LoadOutcome(PictureKind::Metafile, wmf), "ok");
}

TEST(MetafileLoad, SizeAt96DotsPerInch) {
  struct Case {
    const char* name;
    Bytes bytes;
    int width, height;
  };
  Bytes wideFrame = EmfBuilder().Build();
  wideFrame = Patched(Patched(Patched(Patched(wideFrame, 24, 0), 28, 0), 32, 2540), 36, 1270);  // 1 x 0.5 inch
  const Case cases[] = {
      {"enhanced frame of 1 x 0.5 inch", wideFrame, 96, 48},
      {"placeable 1440 x 720 twips", WmfBuilder(0, 0, 1440, 720, 1440).Build(), 96, 48},
      {"placeable box with negative corner", WmfBuilder(-500, -250, 500, 250, 1000).Build(), 96, 48},
      {"placeable empty box", WmfBuilder(10, 10, 10, 10, 1000).Build(), 0, 0},
  };
  for (const Case& c : cases) {
    TMetafile picture;
    picture.LoadFromBytes(c.bytes);
    EXPECT_EQ(picture.Width(), c.width) << c.name;
    EXPECT_EQ(picture.Height(), c.height) << c.name;
  }
}

// The sample files: each loads with the size and kind its manifest gives.
TEST(MetafileLoad, SampleFilesMatchManifest) {
  std::ifstream manifest(test::DataPath("metafile/MANIFEST.csv"));
  std::string line;
  std::getline(manifest, line);
  int rows = 0;
  while (std::getline(manifest, line)) {
    std::stringstream fields(line);
    std::string file, kind, width, height;
    std::getline(fields, file, ',');
    std::getline(fields, kind, ',');
    std::getline(fields, width, ',');
    std::getline(fields, height, ',');
    TMetafile picture;
    picture.LoadFromBytes(test::ReadFile(test::DataPath("metafile/" + file)));
    EXPECT_EQ(picture.Width(), std::stoi(width)) << file;
    EXPECT_EQ(picture.Height(), std::stoi(height)) << file;
    EXPECT_EQ(picture.Kind(), kind == "EMF" ? TMetafile::Format::Enhanced : TMetafile::Format::Placeable) << file;
    ++rows;
  }
  EXPECT_EQ(rows, 4);
}

// ------------------------------------------------------------------ mapping

// Every case draws one rectangle that should land on surface pixels 10 .. 28
// across and 20 .. 38 down: the box (10, 20)-(30, 40) with exclusive right
// and bottom edges, one pixel shorter again because no outline is drawn.
TEST(MetafileMapping, RectangleLandsWhereTheMappingSays) {
  struct Case {
    const char* name;
    Bytes bytes;
    int n = 100;
  };
  const Case cases[] = {
      {"device units", RedFill().Rect(10, 20, 30, 40).Build()},
      {"anisotropic window and viewport",
       RedFill()
           .Rec(emr::SetMapMode, {8})
           .Rec(emr::SetWindowExtEx, {1000, 1000})
           .Rec(emr::SetViewportExtEx, {100, 100})
           .Rect(100, 200, 300, 400)
           .Build()},
      {"anisotropic, different scales",
       RedFill()
           .Rec(emr::SetMapMode, {8})
           .Rec(emr::SetWindowExtEx, {100, 50})
           .Rec(emr::SetViewportExtEx, {100, 100})
           .Rect(10, 10, 30, 20)
           .Build()},
      {"isotropic keeps the smaller scale",
       RedFill()
           .Rec(emr::SetMapMode, {7})
           .Rec(emr::SetWindowExtEx, {100, 100})
           .Rec(emr::SetViewportExtEx, {100, 400})
           .Rect(10, 20, 30, 40)
           .Build()},
      {"window origin", RedFill().Rec(emr::SetWindowOrgEx, {50, 50}).Rect(60, 70, 80, 90).Build()},
      {"viewport origin", RedFill().Rec(emr::SetViewportOrgEx, {5, 15}).Rect(5, 5, 25, 25).Build()},
      // 0.1 mm units on a 4 pixel per mm device, y growing upwards.
      {"metric mode, y up", RedFill().Rec(emr::SetMapMode, {2}).Rect(25, -50, 75, -100).Build()},
      {"world transform",
       RedFill().Xform(emr::SetWorldTransform, 2, 0, 0, 2, 10, 20).Rect(0, 0, 10, 10).Build()},
      {"world transform modified",
       RedFill()
           .Xform(emr::ModifyWorldTransform, 1, 0, 0, 1, 10, 0, 4)
           .Xform(emr::ModifyWorldTransform, 1, 0, 0, 1, 0, 20, 3)
           .Rect(0, 0, 20, 20)
           .Build()},
      {"frame twice the surface", RedFill(199).Rect(20, 40, 60, 80).Build()},
      {"placeable box mapped to the surface",
       WmfBuilder(0, 0, 1000, 1000, 1000)
           .Rec(meta::CreatePenIndirect, {5, 0, 0, 0, 0})
           .Rec(meta::SelectObject, {0})
           .Brush(kRedRef)
           .Rec(meta::SelectObject, {1})
           .Rec(meta::Rectangle, {400, 300, 200, 100})
           .Build(),
       101},
      {"placeable with its own window",
       WmfBuilder(0, 0, 1000, 1000, 1000)
           .Rec(meta::SetWindowExt, {100, 100})
           .Rec(meta::CreatePenIndirect, {5, 0, 0, 0, 0})
           .Rec(meta::SelectObject, {0})
           .Brush(kRedRef)
           .Rec(meta::SelectObject, {1})
           .Rec(meta::Rectangle, {40, 30, 20, 10})
           .Build(),
       101},
  };
  for (const Case& c : cases) {
    const std::array<int, 4> want{10, 20, 28, 38};
    EXPECT_EQ(InkBox(Draw(c.bytes, c.n), kRed), want) << c.name;
  }
}

TEST(MetafileMapping, OutlineCoversTheExclusiveEdgesOfAFill) {
  const TSurface s = Draw(EmfBuilder().Stock(emr::BlackPen).Brush(1, kRedRef).Rect(10, 20, 30, 40).Build());
  EXPECT_EQ(InkBox(s, kBlack), (std::array<int, 4>{10, 20, 29, 39}));
  EXPECT_EQ(InkBox(s, kRed), (std::array<int, 4>{11, 21, 28, 38}));
}

// ------------------------------------------------------------------ fills

TEST(MetafileFill, PolygonFillRules) {
  // A five-pointed star around (50, 50): its centre is enclosed twice.
  auto star = [](int mode) {
    return RedFill()
        .Rec(emr::SetPolyFillMode, {mode})
        .Points(emr::Polygon, {{50, 5}, {76, 90}, {8, 37}, {92, 37}, {24, 90}})
        .Build();
  };
  const TSurface alternate = Draw(star(1)), winding = Draw(star(2));
  EXPECT_EQ(alternate.Pixel(50, 55), kWhite);
  EXPECT_EQ(winding.Pixel(50, 55), kRed);
  for (const TSurface* s : {&alternate, &winding}) {
    EXPECT_EQ(s->Pixel(50, 20), kRed);  // a point of the star
    EXPECT_EQ(s->Pixel(50, 95), kWhite);
  }
}

TEST(MetafileFill, EllipseCentreInsideCornersOutside) {
  const TSurface s = Draw(RedFill().Rec(emr::Ellipse, {10, 10, 90, 70}).Build());
  EXPECT_EQ(s.Pixel(50, 40), kRed);
  EXPECT_EQ(s.Pixel(12, 40), kRed);
  EXPECT_EQ(s.Pixel(50, 12), kRed);
  for (const auto& [x, y] : {std::pair{11, 11}, {88, 11}, {11, 68}, {88, 68}, {50, 75}}) EXPECT_EQ(s.Pixel(x, y), kWhite) << x << "," << y;
}

// A pie from the right-hand point to the top one runs anticlockwise by
// default and so covers the upper right quarter; clockwise, the other three.
TEST(MetafileFill, ArcsRunAnticlockwiseUnlessTurned) {
  auto pie = [](int direction) {
    return Draw(RedFill().Rec(57, {direction}).Rec(emr::Pie, {10, 10, 91, 91, 90, 50, 50, 10}).Build());
  };
  const TSurface anticlockwise = pie(1), clockwise = pie(2);
  EXPECT_EQ(anticlockwise.Pixel(65, 35), kRed);
  EXPECT_EQ(anticlockwise.Pixel(35, 35), kWhite);
  EXPECT_EQ(anticlockwise.Pixel(65, 65), kWhite);
  EXPECT_EQ(clockwise.Pixel(65, 35), kWhite);
  EXPECT_EQ(clockwise.Pixel(35, 35), kRed);
  EXPECT_EQ(clockwise.Pixel(35, 65), kRed);
  // A chord over the same ends is cut by the straight line between them.
  const TSurface chord = Draw(RedFill().Rec(emr::Chord, {10, 10, 91, 91, 90, 50, 50, 10}).Build());
  EXPECT_EQ(chord.Pixel(75, 25), kRed);
  EXPECT_EQ(chord.Pixel(55, 45), kWhite);
}

TEST(MetafileFill, PathsFillAndStroke) {
  auto path = [](std::uint32_t finish) {
    return EmfBuilder()
        .Stock(emr::BlackPen)
        .Brush(1, kRedRef)
        .Rec(emr::BeginPath, {})
        .Rec(emr::MoveToEx, {20, 20})
        .Rec(emr::LineTo, {80, 20})
        .Rec(emr::LineTo, {80, 80})
        .Rec(emr::LineTo, {20, 80})
        .Rec(emr::CloseFigure, {})
        .Rec(emr::EndPath, {})
        .Rec(finish, {0, 0, -1, -1})
        .Build();
  };
  const TSurface fill = Draw(path(emr::FillPath)), stroke = Draw(path(emr::StrokePath)),
                 both = Draw(path(emr::StrokeAndFillPath));
  EXPECT_EQ(InkBox(fill, kRed), (std::array<int, 4>{20, 20, 79, 79}));
  EXPECT_EQ(InkBox(fill, kBlack)[0], -1);
  EXPECT_EQ(InkBox(stroke, kRed)[0], -1);
  EXPECT_EQ(InkBox(stroke, kBlack), (std::array<int, 4>{20, 20, 80, 80}));
  EXPECT_EQ(stroke.Pixel(50, 50), kWhite);
  EXPECT_EQ(both.Pixel(50, 50), kRed);
  EXPECT_EQ(both.Pixel(80, 50), kBlack);
}

// ------------------------------------------------------------------ pens

TEST(MetafilePen, WidthStyleAndGaps) {
  auto line = [](EmfBuilder b) { return b.Rec(emr::MoveToEx, {10, 50}).Rec(emr::LineTo, {90, 50}).Build(); };
  // A pen 9 logical units wide covers 9 rows around the line.
  const TSurface wide = Draw(line(std::move(EmfBuilder().Pen(1, 0, 9))));
  EXPECT_EQ(wide.Pixel(50, 46), kBlack);
  EXPECT_EQ(wide.Pixel(50, 54), kBlack);
  EXPECT_EQ(wide.Pixel(50, 44), kWhite);
  EXPECT_EQ(wide.Pixel(50, 56), kWhite);

  // A one-pixel line leaves out its last pixel.
  const TSurface thin = Draw(line(std::move(EmfBuilder().Pen(1, 0, 0))));
  EXPECT_EQ(InkBox(thin, kBlack), (std::array<int, 4>{10, 50, 89, 50}));

  // Dashes: gaps are transparent, or painted in the background colour when
  // the background mode is opaque.
  const TSurface dashed = Draw(line(std::move(EmfBuilder().Rec(emr::SetBkMode, {1}).Pen(1, 0, 0, 1))));
  const TSurface opaque = Draw(line(std::move(EmfBuilder().Rec(emr::SetBkColor, {ColourRef(0, 255, 0)}).Pen(1, 0, 0, 1))));
  int black = 0, white = 0, green = 0;
  for (int x = 10; x < 90; ++x) {
    black += dashed.Pixel(x, 50) == kBlack;
    white += dashed.Pixel(x, 50) == kWhite;
    green += opaque.Pixel(x, 50) == kGreen;
  }
  EXPECT_GT(black, 40);
  EXPECT_GT(white, 10);
  EXPECT_EQ(green, white);

  // The null pen draws nothing.
  EXPECT_EQ(InkBox(Draw(line(std::move(EmfBuilder().Stock(emr::NullPen)))), kBlack)[0], -1);
}

// ------------------------------------------------------------------ clipping

TEST(MetafileClip, ClipRectanglesAndSavedStates) {
  auto fullFill = [](EmfBuilder b) { return Draw(b.Rect(0, 0, 101, 101).Build()); };
  const TSurface intersect = fullFill(std::move(RedFill().Rec(emr::IntersectClipRect, {0, 0, 50, 100})));
  EXPECT_EQ(InkBox(intersect, kRed), (std::array<int, 4>{0, 0, 49, 99}));

  const TSurface exclude = fullFill(std::move(RedFill().Rec(emr::ExcludeClipRect, {40, 40, 60, 60})));
  EXPECT_EQ(exclude.Pixel(50, 50), kWhite);
  EXPECT_EQ(exclude.Pixel(39, 50), kRed);
  EXPECT_EQ(exclude.Pixel(60, 50), kRed);

  const TSurface restored = fullFill(std::move(
      RedFill().Rec(emr::SaveDC, {}).Rec(emr::IntersectClipRect, {0, 0, 10, 10}).Rec(emr::RestoreDC, {-1})));
  EXPECT_EQ(InkBox(restored, kRed), (std::array<int, 4>{0, 0, 99, 99}));

  // A region in reference device pixels; an empty copy removes it again.
  Bytes region;
  for (std::uint32_t v : {32u, 1u, 1u, 16u, 0u, 0u, 30u, 100u, 0u, 0u, 30u, 100u}) test::Put32(region, v);
  Bytes select;
  test::Put32(select, static_cast<std::uint32_t>(region.size()));
  test::Put32(select, 5);
  select.insert(select.end(), region.begin(), region.end());
  const TSurface clipped = fullFill(std::move(RedFill().Raw(emr::ExtSelectClipRgn, select)));
  EXPECT_EQ(InkBox(clipped, kRed), (std::array<int, 4>{0, 0, 29, 99}));
  const TSurface cleared = fullFill(std::move(RedFill().Raw(emr::ExtSelectClipRgn, select).Rec(emr::ExtSelectClipRgn, {0, 5})));
  EXPECT_EQ(InkBox(cleared, kRed), (std::array<int, 4>{0, 0, 99, 99}));
}

// ------------------------------------------------------------------ bitmaps

// A 2 x 2 bitmap stretched over (10, 10)-(50, 50): red, green on top; blue,
// black below, whether the rows are stored bottom-up or top-down.
TEST(MetafileBitmap, StretchDibitsLandsInItsRectangle) {
  const Bytes topRow = {0, 0, 255, 0, 255, 0, 0, 0}, bottomRow = {255, 0, 0, 0, 0, 0, 0, 0};  // BGR, padded
  Bytes bottomUp = bottomRow, topDown = topRow;
  bottomUp.insert(bottomUp.end(), topRow.begin(), topRow.end());
  topDown.insert(topDown.end(), bottomRow.begin(), bottomRow.end());
  for (const auto& [height, bits] : {std::pair{2, bottomUp}, {-2, topDown}}) {
    const TSurface s = Draw(EmfBuilder().StretchDib(10, 10, 40, 40, test::DibInfo(2, height, 24), bits, 2, 2).Build());
    EXPECT_EQ(InkBox(s, kRed), (std::array<int, 4>{10, 10, 29, 29})) << height;
    EXPECT_EQ(InkBox(s, kGreen), (std::array<int, 4>{30, 10, 49, 29})) << height;
    EXPECT_EQ(InkBox(s, kBlue), (std::array<int, 4>{10, 30, 29, 49})) << height;
    EXPECT_EQ(InkBox(s, kBlack), (std::array<int, 4>{30, 30, 49, 49})) << height;
  }
  // A run-length bitmap: a run of four pixels of entry 1, end of bitmap.
  Bytes rle = test::DibInfo(4, 1, 8, {0, 0x00FF0000});
  rle[16] = 1;
  const TSurface runs = Draw(EmfBuilder().StretchDib(0, 0, 40, 10, rle, {4, 1, 0, 1}, 4, 1).Build());
  EXPECT_EQ(InkBox(runs, kRed), (std::array<int, 4>{0, 0, 39, 9}));
  // One claiming 8192 x 8192 pixels for the same 4 bytes would be nearly
  // all skipped ground (shown in entry 0's colour, black): it is left out.
  Bytes vast = test::DibInfo(8192, 8192, 8, {0, 0x00FF0000});
  vast[16] = 1;
  const TSurface left = Draw(EmfBuilder().StretchDib(0, 0, 40, 10, vast, {4, 1, 0, 1}, 8192, 8192).Build());
  EXPECT_EQ(InkBox(left, kBlack)[0], -1);
  // A palette bitmap through its colour table, and one whose header the
  // decoder refuses: that one is left out and the rest still draws.
  const TSurface palette =
      Draw(EmfBuilder().StretchDib(0, 0, 10, 10, test::DibInfo(1, 1, 8, {0, 0x00FF0000}), {1, 0, 0, 0}, 1, 1).Build());
  EXPECT_EQ(InkBox(palette, kRed), (std::array<int, 4>{0, 0, 9, 9}));
  Bytes badInfo = test::DibInfo(2, 2, 24);
  badInfo[0] = 41;
  const TSurface bad = Draw(EmfBuilder().StretchDib(10, 10, 40, 40, badInfo, bottomUp, 2, 2).Stock(emr::NullPen).Brush(1, kRedRef).Rect(60, 60, 70, 70).Build());
  EXPECT_EQ(InkBox(bad, kGreen)[0], -1);
  EXPECT_EQ(InkBox(bad, kRed), (std::array<int, 4>{60, 60, 68, 68}));
}

// BitBlt copies a source device's pixels one to one (through the source's
// transform); without a source it paints with the brush by the operation.
// The body of a BitBlt record: destination, operation, source origin and
// the source's transform (scale m11, m22), then the bitmap if any.
Bytes BitBltBody(int x, int y, int w, int h, std::uint32_t rop, const Bytes& info, const Bytes& bits, int xSrc,
                 float scale = 1) {
  Bytes body(16, 0);
  for (int v : {x, y, w, h}) test::Put32(body, static_cast<std::uint32_t>(v));
  test::Put32(body, rop);
  for (int v : {xSrc, 0}) test::Put32(body, static_cast<std::uint32_t>(v));
  for (float f : {scale, 0.f, 0.f, scale, 0.f, 0.f}) test::Put32(body, test::FloatBits(f));
  test::Put32(body, 0);
  test::Put32(body, 0);
  test::Put32(body, info.empty() ? 0 : 100);
  test::Put32(body, static_cast<std::uint32_t>(info.size()));
  test::Put32(body, info.empty() ? 0 : static_cast<std::uint32_t>(100 + info.size()));
  test::Put32(body, static_cast<std::uint32_t>(bits.size()));
  body.insert(body.end(), info.begin(), info.end());
  body.insert(body.end(), bits.begin(), bits.end());
  return body;
}

TEST(MetafileBitmap, BitBltWithAndWithoutSource) {
  const auto blit = [](int x, int y, int w, int h, std::uint32_t rop, const Bytes& info, const Bytes& bits, int xSrc) {
    return BitBltBody(x, y, w, h, rop, info, bits, xSrc);
  };
  // Source: one row of red, green, blue; copied from its second pixel on.
  const Bytes row = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
  const TSurface copy = Draw(EmfBuilder().Raw(emr::BitBlt, blit(10, 10, 2, 1, 0x00CC0020, test::DibInfo(3, 1, 24), row, 1)).Build());
  EXPECT_EQ(copy.Pixel(10, 10), kGreen);
  EXPECT_EQ(copy.Pixel(11, 10), kBlue);
  EXPECT_EQ(copy.Pixel(12, 10), kWhite);
  // Pattern copy paints the brush; destination inversion turns white black.
  const TSurface pattern = Draw(EmfBuilder()
                                    .Brush(1, kRedRef)
                                    .Raw(emr::BitBlt, blit(10, 10, 20, 20, 0x00F00021, {}, {}, 0))
                                    .Raw(emr::BitBlt, blit(50, 50, 10, 10, 0x00550009, {}, {}, 0))
                                    .Build());
  EXPECT_EQ(InkBox(pattern, kRed), (std::array<int, 4>{10, 10, 29, 29}));
  EXPECT_EQ(InkBox(pattern, kBlack), (std::array<int, 4>{50, 50, 59, 59}));
}

// An alpha-blended bitmap holds premultiplied colour: half-transparent
// (128, 0, 0) over white gives (255, 127, 127); the constant alpha scales it.
TEST(MetafileBitmap, AlphaBlendUsesPremultipliedAlpha) {
  auto blend = [](int constantAlpha) {
    const Bytes info = test::DibInfo(1, 1, 32);
    Bytes body(16, 0);
    for (int v : {10, 10, 20, 20}) test::Put32(body, static_cast<std::uint32_t>(v));
    test::Put32(body, static_cast<std::uint32_t>(constantAlpha) << 16 | 1u << 24);  // per-pixel alpha
    for (int v : {0, 0}) test::Put32(body, static_cast<std::uint32_t>(v));
    for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) test::Put32(body, test::FloatBits(f));
    test::Put32(body, 0);  // background colour
    test::Put32(body, 0);  // RGB colours
    test::Put32(body, 108);
    test::Put32(body, static_cast<std::uint32_t>(info.size()));
    test::Put32(body, static_cast<std::uint32_t>(108 + info.size()));
    test::Put32(body, 4);
    test::Put32(body, 1);
    test::Put32(body, 1);
    body.insert(body.end(), info.begin(), info.end());
    body.insert(body.end(), {0, 0, 128, 128});  // blue, green, red, alpha
    return Draw(EmfBuilder().Raw(emr::AlphaBlend, body).Build());
  };
  EXPECT_EQ(blend(255).Pixel(15, 15), (Rgb{255, 127, 127}));
  EXPECT_EQ(blend(0).Pixel(15, 15), kWhite);
  EXPECT_EQ(blend(255).Pixel(30, 30), kWhite);
}

// Reduced in halftone mode, a bitmap shows the mean of the pixels under each
// surface pixel; in the other modes one of them.
TEST(MetafileBitmap, HalftoneAveragesWhenReducing) {
  const Bytes bits = {0, 0, 0, 255, 255, 255, 0, 0};  // black, white
  auto draw = [&](int mode) {
    return Draw(EmfBuilder().Rec(21, {mode}).StretchDib(10, 10, 1, 1, test::DibInfo(2, 1, 24), bits, 2, 1).Build());
  };
  EXPECT_EQ(draw(4).Pixel(10, 10), (Rgb{127, 127, 127}));
  const Rgb nearest = draw(3).Pixel(10, 10);
  EXPECT_TRUE(nearest == kBlack || nearest == kWhite);
}

TEST(MetafileBitmap, PlaceableStretchDib) {
  // META_STRETCHDIB: rop, colour use, source and destination as 16-bit
  // words in reverse order, then the packed bitmap (1 x 1 blue).
  Bytes params;
  test::Put32(params, 0x00CC0020);
  for (int v : {0, 1, 1, 0, 0, 50, 50, 25, 25}) test::Put16(params, static_cast<std::uint32_t>(v));
  const Bytes info = test::DibInfo(1, 1, 24);
  params.insert(params.end(), info.begin(), info.end());
  params.insert(params.end(), {255, 0, 0, 0});
  const TSurface s = Draw(WmfBuilder(0, 0, 100, 100, 100).Raw(meta::StretchDib, params).Build(), 101);
  EXPECT_EQ(InkBox(s, kBlue), (std::array<int, 4>{25, 25, 74, 74}));
}

// ------------------------------------------------------------------ objects

TEST(MetafileObjects, PlaceableObjectsTakeTheLowestFreeSlot) {
  // Red in slot 0, green in slot 1; slot 0 freed, blue takes it.
  const Bytes bytes = WmfBuilder(0, 0, 100, 100, 100)
                          .Brush(kRedRef)
                          .Brush(ColourRef(0, 255, 0))
                          .Rec(meta::DeleteObject, {0})
                          .Brush(ColourRef(0, 0, 255))
                          .Rec(meta::SelectObject, {0})
                          .Rec(meta::Rectangle, {50, 50, 10, 10})
                          .Build();
  const TSurface s = Draw(bytes, 101);
  EXPECT_EQ(s.Pixel(30, 30), kBlue);
}

TEST(MetafileObjects, StockObjectsAndDeletedHandles) {
  const TSurface s = Draw(EmfBuilder()
                              .Brush(1, kRedRef)
                              .Rec(emr::DeleteObject, {1})
                              .Rec(emr::SelectObject, {1})  // deleted: the red brush stays selected
                              .Stock(emr::NullPen)
                              .Rect(10, 10, 20, 20)
                              .Stock(emr::BlackBrush)
                              .Rect(30, 30, 40, 40)
                              .Rec(emr::SelectObject, {99})  // beyond the table
                              .Rect(50, 50, 60, 60)
                              .Build());
  EXPECT_EQ(s.Pixel(15, 15), kRed);
  EXPECT_EQ(s.Pixel(35, 35), kBlack);
  EXPECT_EQ(s.Pixel(55, 55), kBlack);
}

// ------------------------------------------------------------------ text

// 8-bit text is read in the code page of its font's character set.
TEST(MetafileText, AnsiTextByCharacterSet) {
  const struct {
    Bytes bytes;
    int charset;
    std::u32string text;
  } cases[] = {
      {{'A', 0x80, 0xE9}, 0, U"A\u20AC\u00E9"},      // Western: euro sign, e acute
      {{0xD6, 0xD0, 0xCE, 0xC4}, 134, U"\u4E2D\u6587"},  // GB2312
      {{0x82, 0xA0}, 128, U"\u3042"},                  // Shift-JIS
      {{0xC0}, 204, U"\u0410"},                        // Cyrillic
      {{0xF0, 'x'}, 2, U"\u00F0x"},                     // symbol: codes kept
      {{0x81}, 0, U"\uFFFD"},                          // undefined in the code page
  };
  for (const auto& c : cases) EXPECT_EQ(metafile::DecodeAnsiText(c.bytes, c.charset), c.text) << c.charset;
}

TEST(MetafileText, DrawsWithinItsBoxAndClipRectangle) {
  raster::FontEngine* engine = raster::FontEngine::Get();
  raster::FontMetrics m;
  raster::WorkBudget budget(raster::FontEngine::kFaceSearchCost);
  if (!engine || !engine->Metrics({}, 20, m, budget)) GTEST_SKIP() << "no font engine or no font installed";
  auto dark = [](Rgb c) { return c.r < 128 && c.g < 128 && c.b < 128; };
  // "HHHH" with its top at y = 10: ink within the line's box, none above.
  const TSurface plain = Draw(EmfBuilder().Rec(emr::SetBkMode, {1}).Font(1, -20, "DejaVu Sans").Text(10, 10, u"HHHH").Build());
  const std::array<int, 4> box = InkBox(plain, kBlack);
  EXPECT_GE(box[0], 10);
  EXPECT_GE(box[1], 10);
  EXPECT_LE(box[3], 35);
  EXPECT_GT(box[2], 40);
  EXPECT_GT(Count(plain, dark), 60);

  // Clipped to (10, 0)-(20, 100): nothing dark right of x = 19.
  const TSurface clipped = Draw(
      EmfBuilder().Rec(emr::SetBkMode, {1}).Font(1, -20, "DejaVu Sans").Text(10, 10, u"HHHH", 4, {10, 0, 20, 100}).Build());
  int outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 20; x < 100; ++x) outside += dark(clipped.Pixel(x, y));
  EXPECT_EQ(outside, 0);
  EXPECT_GT(Count(clipped, dark), 5);

  // Opaque background mode paints the text cell in the background colour.
  const TSurface opaque = Draw(EmfBuilder().Rec(emr::SetBkColor, {ColourRef(0, 255, 0)}).Font(1, -20, "DejaVu Sans").Text(10, 10, u"HH").Build());
  EXPECT_GT(Count(opaque, [](Rgb c) { return c == kGreen; }), 100);
}

// A character the requested face lacks is drawn from the face that
// fontconfig prefers for that request: a serif and a fixed-pitch family
// may be given different faces for the same character, whichever of them
// asked first.
TEST(MetafileText, FallbackFaceFollowsTheRequestedFamily) {
  raster::FontEngine* engine = raster::FontEngine::Get();
  if (!engine) GTEST_SKIP() << "no font engine";
  const std::u32string omega = U"\u0460";  // absent from the DejaVu serif and fixed-pitch faces
  raster::FontRequest serif, mono;
  serif.family = "DejaVu Serif";
  mono.family = "DejaVu Sans Mono";
  auto advance = [&](raster::FontRequest font, int weight) {
    font.weight = weight;
    raster::WorkBudget budget(8 * raster::FontEngine::kFaceSearchCost);
    return engine->Advances(font, 100, 1, omega, budget).at(0);
  };
  // The engine keeps what it found for the life of the process. Weights
  // 400 and 401 choose the same faces but are separate requests, so both
  // orders are tried: the serif family first, then the fixed-pitch one
  // first.
  const double serifFirst = advance(serif, 400), monoSecond = advance(mono, 400);
  const double monoFirst = advance(mono, 401), serifSecond = advance(serif, 401);
  if (serifFirst == monoFirst) GTEST_SKIP() << "the fonts installed give both families the same face for U+0460";
  EXPECT_EQ(serifSecond, serifFirst);
  EXPECT_EQ(monoSecond, monoFirst);
}

// ------------------------------------------------------------------ hostile input

// Records with counts, sizes and values meant to crash, hang or exhaust
// memory: each plays to the end, and the rectangle drawn after it lands.
TEST(MetafileRobustness, HostileRecordsAreSkippedOrBounded) {
  auto huge = [](std::uint32_t type) {
    Bytes body(16, 0);
    test::Put32(body, 0x40000000);  // points claimed
    for (int i = 0; i < 4; ++i) test::Put32(body, 7);
    return std::pair{type, body};
  };
  Bytes hugeDib = test::DibInfo(100000, 100000, 24);
  Bytes hugeRle = test::DibInfo(8192, 8192, 8, {0x00FF0000});
  hugeRle[16] = 1;  // run-length coded, 8 bits
  const std::pair<const char*, std::function<void(EmfBuilder&)>> cases[] = {
      {"polygon counting a billion points", [&](EmfBuilder& b) { auto [t, body] = huge(emr::Polygon); b.Raw(t, body); }},
      {"16-bit polyline counting a billion points", [&](EmfBuilder& b) { auto [t, body] = huge(emr::Polyline16); b.Raw(t, body); }},
      {"poly-polygon counting a billion polygons",
       [](EmfBuilder& b) { b.Rec(emr::PolyPolygon, {0, 0, 0, 0, 0x40000000, 0x40000000, 5, 5}); }},
      {"rectangle over the whole coordinate range", [](EmfBuilder& b) { b.Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }},
      {"ellipse over the whole coordinate range", [](EmfBuilder& b) { b.Rec(emr::Ellipse, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}); }},
      {"Bezier with far control points",
       [](EmfBuilder& b) { b.Points(emr::PolyBezier, {{0, 0}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {99, 99}}); }},
      {"world transform not a number",
       [](EmfBuilder& b) { b.Xform(emr::SetWorldTransform, std::nanf(""), 0, 0, 1, 0, 0); }},
      {"world transform of 1e30", [](EmfBuilder& b) { b.Xform(emr::SetWorldTransform, 1e30f, 0, 0, 1e30f, 0, 0).Rect(0, 0, 5, 5).Xform(emr::ModifyWorldTransform, 1, 0, 0, 1, 0, 0, 1); }},
      {"pen of two billion units", [](EmfBuilder& b) { b.Pen(2, 0, INT_MAX).Rec(emr::MoveToEx, {0, 0}).Rec(emr::LineTo, {INT_MAX, 5}).Stock(emr::NullPen); }},
      {"viewport extent at the limits",
       [](EmfBuilder& b) { b.Rec(emr::SetMapMode, {8}).Rec(emr::SetWindowExtEx, {1, 1}).Rec(emr::SetViewportExtEx, {INT_MAX, INT_MIN}).Rect(0, 0, 1, 1).Rec(emr::SetMapMode, {1}); }},
      {"bitmap of 10^10 pixels", [&](EmfBuilder& b) { b.StretchDib(0, 0, 100, 100, hugeDib, {1, 2, 3, 4}, 100000, 100000); }},
      {"run-length bitmap of 67 million pixels in 4 bytes",
       [&](EmfBuilder& b) { b.StretchDib(0, 0, 100, 100, hugeRle, {2, 0, 0, 1}, 8192, 8192); }},
      {"source transform of infinity, halftone",
       [](EmfBuilder& b) {
         b.Rec(21, {4}).Raw(emr::BitBlt, BitBltBody(0, 0, 1, 1, 0x00CC0020, test::DibInfo(2, 1, 24), Bytes(8, 9), 0, INFINITY));
       }},
      {"text of a billion characters",
       [](EmfBuilder& b) { b.Rec(emr::ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 0x40000000, 76, 0, 0, 0, 0, 0, 0}); }},
      {"font of a billion units", [](EmfBuilder& b) { b.Font(3, -0x40000000, "DejaVu Sans").Text(0, 0, u"W"); }},
      {"font of weight two billion", [](EmfBuilder& b) { b.Font(3, -10, "DejaVu Sans", 0, INT_MAX).Text(0, 0, u"W\u4E2D"); }},
      {"hatch brush with its origin at the limits",
       [](EmfBuilder& b) { b.Rec(13, {INT_MIN, INT_MAX}).Brush(4, 0, 2, 5).Rect(0, 0, 50, 50).Rec(13, {0, 0}); }},
      {"path of ten thousand large curves",
       [](EmfBuilder& b) {
         Bytes body(16, 0);
         test::Put32(body, 30000);
         for (int i = 0; i < 30000; ++i) {
           test::Put16(body, static_cast<std::uint32_t>(i % 3 == 2 ? 50 : -30000));
           test::Put16(body, static_cast<std::uint32_t>(i % 3 == 0 ? 30000 : 50));
         }
         b.Rec(emr::BeginPath, {}).Raw(88, body).Rec(emr::EndPath, {}).Rec(emr::StrokeAndFillPath, {0, 0, -1, -1});
       }},
      {"a hundred thousand saved states",
       [](EmfBuilder& b) {
         for (int i = 0; i < 100000; ++i) b.Rec(emr::SaveDC, {});
         b.Rec(emr::RestoreDC, {1});
       }},
      {"restore of a state never saved", [](EmfBuilder& b) { b.Rec(emr::RestoreDC, {-5}).Rec(emr::RestoreDC, {7}); }},
      {"record shorter than its fields", [](EmfBuilder& b) { b.Rec(emr::Rectangle, {1}).Rec(emr::StretchDIBits, {}); }},
      {"unknown record types", [](EmfBuilder& b) { b.Rec(9999, {1, 2, 3}).Rec(0x7FFFFFFF, {}); }},
      {"selection of handles beyond the table", [](EmfBuilder& b) { b.Rec(emr::SelectObject, {0x7FFFFFFF}).Rec(emr::DeleteObject, {0xFFFFFFFF}); }},
  };
  for (const auto& [name, hostile] : cases) {
    EmfBuilder b;
    b.Stock(emr::NullPen).Brush(1, kRedRef);
    hostile(b);
    b.Stock(emr::NullPen).Brush(1, ColourRef(0, 0, 255)).Rect(90, 90, 100, 100);
    const TSurface s = Draw(b.Build());
    EXPECT_EQ(s.Pixel(95, 95), kBlue) << name;
  }
}

// The same for the 16-bit records of a placeable metafile.
TEST(MetafileRobustness, HostilePlaceableRecords) {
  const std::pair<const char*, std::function<void(WmfBuilder&)>> cases[] = {
      {"polygon counting 65535 points", [](WmfBuilder& b) { b.Rec(meta::Polygon, {65535, 1, 2}); }},
      {"poly-polygon counting 65535 polygons", [](WmfBuilder& b) { b.Rec(0x0538, {65535, 65535, 65535}); }},
      {"text longer than its record", [](WmfBuilder& b) { b.Rec(meta::TextOut, {60000, 0x4141}); }},
      {"extended text longer than its record", [](WmfBuilder& b) { b.Rec(0x0A32, {10, 10, 60000, 6, 0, 0, 5, 5}); }},
      {"font record of two words", [](WmfBuilder& b) { b.Rec(meta::CreateFontIndirect, {-20, 0}).Rec(meta::SelectObject, {2}); }},
      {"bitmap records without a bitmap header", [](WmfBuilder& b) {
         b.Rec(meta::StretchDib, {0x20, 0xCC, 0, 1, 1, 0, 0, 10, 10, 0, 0, 7, 7}).Rec(0x0940, {0x20, 0xCC, 0, 0, 1, 1, 0, 0, 9});
       }},
      {"a hundred thousand objects into a table of 65535",
       [](WmfBuilder& b) {
         for (int i = 0; i < 100000; ++i) b.Brush(ColourRef(0, 255, 0));
       }},
      {"objects selected and deleted beyond the table",
       [](WmfBuilder& b) { b.Rec(meta::SelectObject, {65535}).Rec(meta::DeleteObject, {65534}); }},
      {"unknown functions", [](WmfBuilder& b) { b.Rec(0x7777, {1, 2, 3}).Rec(0xFFFF, {}); }},
  };
  for (const auto& [name, hostile] : cases) {
    WmfBuilder b(0, 0, 100, 100, 100, 65535);
    // Slots 0 and 1: the null pen and the blue brush drawn with at the end.
    b.Rec(meta::CreatePenIndirect, {5, 0, 0, 0, 0}).Brush(ColourRef(0, 0, 255));
    hostile(b);
    b.Rec(meta::SelectObject, {0}).Rec(meta::SelectObject, {1}).Rec(meta::Rectangle, {100, 100, 90, 90});
    const TSurface s = Draw(b.Build(), 101);
    EXPECT_EQ(s.Pixel(95, 95), kBlue) << name;
  }
}

// The work of one playback is bounded: with a small budget a long stream of
// full-surface fills stops early, the earlier ones drawn.
TEST(MetafileRobustness, WorkBudgetStopsPlayback) {
  EmfBuilder b;
  b.Stock(emr::NullPen);
  for (int i = 0; i < 1000; ++i) b.Brush(1, i < 10 ? kRedRef : ColourRef(0, 0, 255)).Rect(0, 0, 101, 101);
  const Bytes bytes = b.Build();
  const metafile::EmfHeader header = metafile::ReadEmf(bytes);
  metafile::DeviceSetup setup;
  ASSERT_TRUE(metafile::EmfSetup(header, 99, 99, setup));
  TSurface surface(100, 100);
  raster::WorkBudget budget(10 * 100 * 100 + 5000);  // about ten fills
  metafile::DeviceContext dc(surface, budget, setup);
  metafile::PlayEmf(bytes, header, dc);
  EXPECT_TRUE(budget.Exhausted());
  EXPECT_EQ(surface.Pixel(50, 50), kRed);
}

// Restoring a state with both a clipping and a meta region joins two masks:
// that pass over the surface is charged, so a stream of cheap records that
// each cause one still runs out of budget.
TEST(MetafileRobustness, MaskWorkIsCharged) {
  EmfBuilder b;
  b.Rec(emr::IntersectClipRect, {0, 0, 100, 100}).Rec(28, {}).Rec(emr::IntersectClipRect, {0, 0, 100, 100});
  for (int i = 0; i < 1000; ++i) b.Rec(emr::SaveDC, {}).Rec(emr::RestoreDC, {-1});
  const Bytes bytes = b.Build();
  const metafile::EmfHeader header = metafile::ReadEmf(bytes);
  metafile::DeviceSetup setup;
  ASSERT_TRUE(metafile::EmfSetup(header, 99, 99, setup));
  TSurface surface(100, 100);
  raster::WorkBudget budget(1000 * 100 * 100 / 2);  // half the joins
  metafile::DeviceContext dc(surface, budget, setup);
  metafile::PlayEmf(bytes, header, dc);
  EXPECT_TRUE(budget.Exhausted());
}

// Each new font, and each character no face has, costs a fontconfig search:
// a stream of distinct font names exhausts the budget instead of running for
// minutes.
TEST(MetafileRobustness, FontSearchesAreCharged) {
  if (!raster::FontEngine::Get()) GTEST_SKIP() << "no font engine";
  EmfBuilder b(99, 99, 8);
  for (int i = 0; i < 200; ++i) b.Font(1, -10, "No Such Face " + std::to_string(i)).Text(0, 0, u"a");
  const Bytes bytes = b.Build();
  const metafile::EmfHeader header = metafile::ReadEmf(bytes);
  metafile::DeviceSetup setup;
  ASSERT_TRUE(metafile::EmfSetup(header, 99, 99, setup));
  TSurface surface(100, 100);
  raster::WorkBudget budget(20 * raster::FontEngine::kFaceSearchCost);
  metafile::DeviceContext dc(surface, budget, setup);
  metafile::PlayEmf(bytes, header, dc);
  EXPECT_TRUE(budget.Exhausted());
}

// Many records drawn at a large size still end: fifty thousand small shapes
// on a 1024 x 1024 surface.
TEST(MetafileRobustness, ManyRecordsEnd) {
  EmfBuilder b(1023, 1023);
  b.Stock(emr::NullPen).Brush(1, kRedRef);
  for (int i = 0; i < 50000; ++i) b.Rect(i % 1000, (i / 1000) * 5, i % 1000 + 3, (i / 1000) * 5 + 3);
  const TSurface s = Draw(b.Build(), 1024);
  EXPECT_EQ(s.Pixel(1, 1), kRed);
}

}  // namespace
}  // namespace velmora
