// Renders every metafile of tests/data/metafile and two samplers built here
// into the build folder as 256 x 256 PNGs (metafile_renders/<name>.png) for
// a person to look at. Each sample file must draw something within its
// square; the samplers must draw what their records say at known places.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/metafile/metafile.h"
#include "graphics/png/writer.h"
#include "tests/metafile/metafile_builder.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

// A surface pixel and the colour the metafile's records give it.
struct Spot {
  const char* what;
  int x, y;
  Rgb colour;
};

void ExpectSpots(const TSurface& surface, std::initializer_list<Spot> spots) {
  for (const Spot& s : spots) {
    const Rgb c = surface.Pixel(s.x, s.y);
    EXPECT_TRUE(c == s.colour) << s.what << " at " << s.x << "," << s.y << ": " << int{c.r} << "," << int{c.g} << ","
                               << int{c.b} << " instead of " << int{s.colour.r} << "," << int{s.colour.g} << ","
                               << int{s.colour.b};
  }
}

// Pixels of the rectangle [left, right) x [top, bottom) in a colour.
int CountIn(const TSurface& surface, int left, int top, int right, int bottom, Rgb colour) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += surface.Pixel(x, y) == colour;
  return n;
}

// Pixels of the rectangle dark enough to be ink of black text.
int DarkIn(const TSurface& surface, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const Rgb c = surface.Pixel(x, y);
      n += c.r < 96 && c.g < 96 && c.b < 96;
    }
  return n;
}

TEST(MetafileRender, SamplesToPng) {
  const std::filesystem::path out = std::filesystem::path(VELMORA_BINARY_DIR) / "metafile_renders";
  std::filesystem::create_directories(out);
  int rendered = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::DataPath("metafile"))) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".emf" && ext != ".wmf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TMetafile picture;
    picture.LoadFromBytes(test::ReadFile(entry.path().string()));
    TSurface surface(256, 256);
    picture.StretchDraw(surface);
    SavePngFile(surface, (out / (entry.path().filename().string() + ".png")).string());
    int inked = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) inked += !(surface.Pixel(x, y) == kWhite);
    EXPECT_GT(inked, 256) << "the picture drew almost nothing";
    ++rendered;
  }
  EXPECT_GE(rendered, 4);
}

// A picture that uses most of what the renderer draws, built here, written
// as sampler.png beside the others for a person to look at.
TEST(MetafileRender, SamplerToPng) {
  using test::ColourRef;
  test::EmfBuilder b(255, 255, 32);
  // Gradient band and hatched brushes.
  {
    test::Bytes g;
    for (int i = 0; i < 4; ++i) test::Put32(g, 0);
    for (std::uint32_t v : {2u, 1u, 0u}) test::Put32(g, v);
    // Vertices (0, 0) red and (256, 30) blue, then the rectangle joining them.
    for (std::uint32_t v : {0u, 0u}) test::Put32(g, v);
    for (std::uint32_t v : {0xFF00u, 0u, 0u, 0u}) test::Put16(g, v);
    for (std::uint32_t v : {256u, 30u}) test::Put32(g, v);
    for (std::uint32_t v : {0u, 0u, 0xFF00u, 0u}) test::Put16(g, v);
    test::Put32(g, 0), test::Put32(g, 1);
    b.Raw(test::emr::GradientFill, g);
  }
  b.Stock(test::emr::NullPen);
  for (int h = 0; h < 6; ++h) b.Brush(1, ColourRef(0, 0, 160), 2, static_cast<std::uint32_t>(h)).Rect(4 + h * 42, 34, 42 + h * 42, 60);
  // Styled one-pixel pens and a wide pen.
  for (int s = 0; s < 5; ++s) b.Pen(2, ColourRef(0, 0, 0), 0, static_cast<std::uint32_t>(s)).Rec(test::emr::MoveToEx, {4, 66 + 4 * s}).Rec(test::emr::LineTo, {250, 66 + 4 * s});
  b.Rec(test::emr::SetBkMode, {1});
  b.Pen(2, ColourRef(0, 128, 0), 7).Points(test::emr::Polyline, {{10, 120}, {40, 90}, {70, 120}, {100, 90}});
  b.Rec(test::emr::ExtCreatePen, {3, 0, 0, 0, 0, 0x10000 | 0x200 | 0x2000, 9, 0, ColourRef(200, 100, 0), 0, 0})
      .Rec(test::emr::SelectObject, {3})
      .Points(test::emr::Polyline, {{110, 120}, {140, 90}, {170, 120}, {200, 90}});
  // Shapes with a black outline.
  b.Stock(test::emr::BlackPen).Brush(4, ColourRef(255, 200, 0));
  b.Rec(test::emr::Ellipse, {4, 130, 60, 170});
  b.Rec(test::emr::RoundRect, {66, 130, 120, 170, 20, 20});
  b.Rec(test::emr::Pie, {126, 130, 170, 174, 170, 130, 126, 152});
  b.Rec(test::emr::Chord, {176, 130, 220, 174, 220, 152, 176, 130});
  b.Rec(test::emr::Arc, {226, 130, 254, 170, 254, 150, 226, 150});
  // A five-pointed star with each fill rule.
  for (int mode = 1; mode <= 2; ++mode) {
    const int ox = mode == 1 ? 0 : 60;
    b.Rec(test::emr::SetPolyFillMode, {mode});
    b.Points(test::emr::Polygon, {{ox + 30, 180}, {ox + 48, 236}, {ox + 2, 200}, {ox + 58, 200}, {ox + 12, 236}});
  }
  // A path of Bezier curves, filled and outlined.
  b.Brush(5, ColourRef(120, 170, 255)).Rec(test::emr::BeginPath, {}).Rec(test::emr::MoveToEx, {130, 236});
  {
    test::Bytes p;
    for (int i = 0; i < 4; ++i) test::Put32(p, 0);
    test::Put32(p, 3);
    for (int v : {130, 170, 200, 170, 200, 236}) test::Put16(p, static_cast<std::uint32_t>(v));
    b.Raw(test::emr::PolyBezierTo16, p);
  }
  b.Rec(test::emr::CloseFigure, {}).Rec(test::emr::EndPath, {}).Rec(test::emr::StrokeAndFillPath, {0, 0, -1, -1});
  // A bitmap: 4 x 2 pixels, bottom-up, drawn 40 x 20.
  const test::Bytes info = test::DibInfo(4, 2, 24);
  const test::Bytes bits = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,  // bottom row: red green blue black
                            255, 255, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255};
  b.StretchDib(210, 180, 40, 20, info, bits, 4, 2);
  // Rotated rectangle through the world transform, clipped.
  b.Rec(test::emr::SaveDC, {});
  b.Rec(test::emr::IntersectClipRect, {205, 205, 256, 256});
  b.Xform(test::emr::SetWorldTransform, 0.866f, 0.5f, -0.5f, 0.866f, 228, 200);
  b.Brush(6, ColourRef(200, 0, 200)).Rect(0, 0, 30, 30);
  b.StretchDib(4, 4, 22, 11, info, bits, 4, 2);
  b.Rec(test::emr::RestoreDC, {-1});
  // Text, plain and turned.
  b.Rec(test::emr::SetTextColor, {ColourRef(0, 0, 0)}).Font(7, -16, "DejaVu Sans");
  b.Text(4, 238, u"Velmora Ag \u6587\u5B57");
  b.Font(8, -12, "DejaVu Serif", 300).Text(150, 250, u"turned");

  TMetafile picture;
  const test::Bytes bytes = b.Build();
  picture.LoadFromBytes(bytes);
  EXPECT_EQ(picture.Width(), 241);  // 6375 hundredths of a mm at 96 dpi
  TSurface surface(256, 256);
  picture.StretchDraw(surface);
  const std::filesystem::path out = std::filesystem::path(VELMORA_BINARY_DIR) / "metafile_renders";
  std::filesystem::create_directories(out);
  SavePngFile(surface, (out / "sampler.png").string());
  test::WriteFile((out / "sampler.emf").string(), bytes);  // beside it, as a seed for fuzzing

  // The frame maps one unit to one pixel.
  const Rgb yellow{255, 200, 0}, lightBlue{120, 170, 255}, purple{200, 0, 200};
  ExpectSpots(surface, {
                           {"gradient at its red vertex", 0, 15, {255, 0, 0}},
                           {"ellipse fill", 32, 150, yellow},
                           {"ellipse outline", 4, 150, {0, 0, 0}},
                           {"round rectangle fill", 93, 150, yellow},
                           {"star centre, alternate rule: a hole", 30, 212, kWhite},
                           {"star point, alternate rule", 30, 188, yellow},
                           {"star centre, winding rule: filled", 90, 212, yellow},
                           {"Bezier path fill", 165, 225, lightBlue},
                           {"bitmap top row, cyan", 214, 184, {0, 255, 255}},
                           {"bitmap top row, white", 245, 184, kWhite},
                           {"bitmap bottom row, red", 214, 195, {255, 0, 0}},
                           {"bitmap bottom row, black", 245, 195, {0, 0, 0}},
                           {"turned rectangle inside the clip", 237, 234, purple},
                           {"turned rectangle clipped away", 226, 203, kWhite},
                       });
  // Each hatched rectangle shows hatch lines and background.
  for (int h = 0; h < 6; ++h) {
    EXPECT_GT(CountIn(surface, 5 + h * 42, 35, 41 + h * 42, 59, {0, 0, 160}), 20) << "hatch " << h;
    EXPECT_GT(CountIn(surface, 5 + h * 42, 35, 41 + h * 42, 59, kWhite), 20) << "hatch " << h;
  }
  // The wide pens: green and orange, 7 and 9 units wide.
  EXPECT_GT(CountIn(surface, 10, 90, 100, 121, {0, 128, 0}), 300);
  EXPECT_GT(CountIn(surface, 110, 90, 200, 121, {200, 100, 0}), 400);
  // The plain text line has black ink.
  EXPECT_GT(DarkIn(surface, 4, 238, 140, 256), 100);
}

// A placeable metafile with 16-bit records: window mapping, objects, an
// ellipse, a polygon and 8-bit text in two code pages.
TEST(MetafileRender, PlaceableSamplerToPng) {
  using test::ColourRef;
  namespace meta = test::meta;
  auto font = [](int height, int charset, const char* face) {
    test::Bytes p;
    for (int v : {height, 0, 0, 0, 400}) test::Put16(p, static_cast<std::uint32_t>(v));
    p.insert(p.end(), {0, 0, 0, static_cast<std::uint8_t>(charset), 0, 0, 0, 0});
    for (const char* c = face; *c; ++c) p.push_back(static_cast<std::uint8_t>(*c));
    p.push_back(0);
    return p;
  };
  auto text = [](int x, int y, const test::Bytes& bytes) {
    test::Bytes p;
    test::Put16(p, static_cast<std::uint32_t>(bytes.size()));
    p.insert(p.end(), bytes.begin(), bytes.end());
    if (bytes.size() % 2) p.push_back(0);
    test::Put16(p, static_cast<std::uint32_t>(y));
    test::Put16(p, static_cast<std::uint32_t>(x));
    return p;
  };
  test::WmfBuilder b(0, 0, 2000, 2000, 1000);
  b.Rec(meta::SetWindowExt, {1000, 1000})
      .Brush(ColourRef(90, 160, 90))
      .Rec(meta::SelectObject, {0})
      .Rec(meta::Ellipse, {900, 900, 100, 100})
      .Brush(ColourRef(240, 240, 120))
      .Rec(meta::SelectObject, {1})
      .Rec(meta::Polygon, {3, 500, 150, 850, 750, 150, 750})
      .Rec(meta::SetBkMode, {1})
      .Raw(meta::CreateFontIndirect, font(-80, 0, "DejaVu Serif"))
      .Rec(meta::SelectObject, {2})
      .Raw(meta::TextOut, text(300, 420, {'C', 'a', 'f', 0xE9, ' ', 0x80}))
      .Raw(meta::CreateFontIndirect, font(-90, 134, "SimSun"))
      .Rec(meta::SelectObject, {3})
      .Raw(meta::TextOut, text(380, 540, {0xD6, 0xD0, 0xCE, 0xC4}));
  TMetafile picture;
  const test::Bytes bytes = b.Build();
  picture.LoadFromBytes(bytes);
  TSurface surface(256, 256);
  picture.StretchDraw(surface);
  const std::filesystem::path out = std::filesystem::path(VELMORA_BINARY_DIR) / "metafile_renders";
  std::filesystem::create_directories(out);
  SavePngFile(surface, (out / "sampler_placeable.png").string());
  test::WriteFile((out / "sampler_placeable.wmf").string(), bytes);

  // The window of 1000 x 1000 units fills the 256 x 256 surface: a unit is
  // 0.256 pixels.
  const Rgb green{90, 160, 90}, yellow{240, 240, 120};
  ExpectSpots(surface, {
                           {"outside the ellipse", 5, 5, kWhite},
                           {"below the ellipse", 128, 240, kWhite},
                           {"ellipse, left of the triangle", 30, 128, green},
                           {"ellipse, above the triangle", 128, 30, green},
                           {"triangle, below the text", 80, 180, yellow},
                           {"triangle near its right corner", 200, 185, yellow},
                       });
  // Both lines of text have ink, over the triangle and the ellipse with a
  // transparent background.
  EXPECT_GT(DarkIn(surface, 70, 100, 150, 135), 40) << "\"Caf\xC3\xA9 \xE2\x82\xAC\"";
  EXPECT_GT(DarkIn(surface, 90, 135, 150, 170), 40) << "two Chinese characters";
  EXPECT_EQ(CountIn(surface, 70, 100, 150, 170, kWhite), 0) << "text background left transparent";
}

}  // namespace
}  // namespace velmora
