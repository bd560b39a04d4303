// Resource limits: hostile files built here (pictures declaring a huge size
// over a few bytes of data, a zlib stream that inflates far beyond the
// picture, metafiles with huge counts, coordinates, pens, fonts and
// transforms, RLE that runs past its rows) must load or fail with their
// kind's own failure (its registry row), never crash, and cost little memory: a reader decides from
// the header whether a picture fits before it allocates, and fills only the
// memory its data reaches. Speed is left to the fuzz timeouts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "graphics/bmp/bitmap.h"
#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "tests/hardening/builders.h"
#include "graphics/picture.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/load_check.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using hardening::Bytes;
using hardening::Emf;
using hardening::FloatBits;
using hardening::Wmf;

constexpr std::uint32_t kIntMin = 0x80000000u, kIntMax = 0x7FFFFFFFu;
constexpr std::uint64_t kMiB = 1 << 20;

using hardening::kAddressSanitizer;

// What the memory of one load and draw may grow by: the input, a few
// decoder buffers, the surfaces. A picture of the largest legal size that
// were filled would take 1 GiB. AddressSanitizer marks every allocation in
// its shadow memory, one byte per 8, written even where the allocation
// itself is never touched: 128 MiB for an untouched buffer of 1 GiB.
constexpr std::uint64_t kMemoryAllowance = (kAddressSanitizer ? 64 + 160 : 64) * kMiB;

enum class Expect {
  TooLarge,  // EPictureTooLarge, decided from the header
  Fails,     // any failure of the kind's own
  Either,    // loads, or a failure of the kind's own
};

struct Hostile {
  const char* name;
  PictureKind kind;
  std::function<Bytes()> build;
  Expect expect;
  // A fault of the reader that is known and not yet mended: the case is
  // skipped with this note.
  const char* knownFault = nullptr;
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

Bytes Row(std::size_t bytes) { return Bytes(bytes, 0); }

Bytes Rle8(std::initializer_list<std::uint8_t> codes) { return Bytes(codes); }

Bytes GreyPalette() {
  Bytes p;
  for (int i = 0; i < 256; ++i) p.insert(p.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0});
  return p;
}

Bytes PngEntry(std::uint32_t w, std::uint32_t h) {
  return test::PngFile({test::Ihdr(w, h, 8, 6), test::Chunk("IDAT", test::Compress(Row(8))), test::Chunk("IEND", {})});
}

Bytes Logfont(std::int32_t height) {
  Bytes f;
  hardening::Le32(f, static_cast<std::uint32_t>(height));
  for (int i = 0; i < 4; ++i) hardening::Le32(f, 0);  // width, escapement, orientation, weight
  for (int i = 0; i < 8; ++i) f.push_back(0);          // italic ... pitch and family
  const std::u16string face = u"Sans";
  for (int i = 0; i < 32; ++i) hardening::Le16(f, i < static_cast<int>(face.size()) ? face[static_cast<std::size_t>(i)] : 0);
  return f;
}

Bytes EmfText(std::uint32_t chars, std::u16string text) {
  Bytes r;
  for (int i = 0; i < 4; ++i) hardening::Le32(r, 0);  // bounds
  hardening::Le32(r, 1);                                // graphics mode
  hardening::Le32(r, FloatBits(1));
  hardening::Le32(r, FloatBits(1));
  hardening::Le32(r, 10);
  hardening::Le32(r, 500);  // reference point
  hardening::Le32(r, chars);
  hardening::Le32(r, 76);  // string offset from the record's start
  hardening::Le32(r, 0);   // options
  for (int i = 0; i < 4; ++i) hardening::Le32(r, 0);
  hardening::Le32(r, 0);  // no spacing array
  for (const char16_t c : text) hardening::Le16(r, c);
  return r;
}

Bytes EmfStretchDib(const Bytes& info, const Bytes& bits, std::int32_t destW, std::int32_t destH) {
  Bytes r;
  for (int i = 0; i < 4; ++i) hardening::Le32(r, 0);
  for (const std::uint32_t v : {0u, 0u, 0u, 0u, 65535u, 65535u}) hardening::Le32(r, v);  // dest, src, src size
  hardening::Le32(r, 80);
  hardening::Le32(r, static_cast<std::uint32_t>(info.size()));
  hardening::Le32(r, static_cast<std::uint32_t>(80 + info.size()));
  hardening::Le32(r, static_cast<std::uint32_t>(bits.size()));
  hardening::Le32(r, 0);
  hardening::Le32(r, 0x00CC0020);  // copy
  hardening::Le32(r, static_cast<std::uint32_t>(destW));
  hardening::Le32(r, static_cast<std::uint32_t>(destH));
  r.insert(r.end(), info.begin(), info.end());
  r.insert(r.end(), bits.begin(), bits.end());
  return r;
}

// EMF record types and WMF functions used below.
enum : std::uint32_t {
  kPolygon = 3, kPolyPolygon = 8, kSetWindowExtEx = 9, kSetViewportExtEx = 11, kSetMapMode = 17,
  kMoveToEx = 27, kScaleViewportExtEx = 31, kSaveDC = 33, kSetWorldTransform = 35, kModifyWorldTransform = 36,
  kSelectObject = 37, kCreatePen = 38, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45,
  kLineTo = 54, kStretchDIBits = 81, kExtCreateFontIndirectW = 82, kExtTextOutW = 84, kPolyBezier16 = 85,
};
enum : std::uint16_t {
  kMetaSetMapMode = 0x0103, kMetaSelectObject = 0x012D, kMetaSetWindowExt = 0x020C, kMetaCreatePen = 0x02FA,
  kMetaCreateFont = 0x02FB, kMetaPolygon = 0x0324, kMetaScaleWindowExt = 0x0410, kMetaEllipse = 0x0418,
  kMetaRectangle = 0x041B, kMetaTextOut = 0x0521, kMetaPolyPolygon = 0x0538, kMetaArc = 0x0817,
  kMetaDibStretchBlt = 0x0B41,
};

const Hostile kHostile[] = {
    // PNG: the header alone decides; legal sizes without their data cost
    // nothing; a stream that goes on far past the picture is not kept.
    {"png_65535_square", PictureKind::Png, [] { return PngEntry(65535, 65535); }, Expect::TooLarge},
    {"png_largest_legal_without_data", PictureKind::Png,
     [] { return hardening::PngWithStream(16384, 16384, 8, 2, 0, Row(1 + 3 * 16384), 0); }, Expect::Either},
    {"png_largest_legal_16bit_without_data", PictureKind::Png,
     [] { return hardening::PngWithStream(16384, 16384, 16, 6, 0, Row(1 + 8 * 16384), 0); }, Expect::Either},
    {"png_largest_legal_interlaced_without_data", PictureKind::Png,
     [] { return hardening::PngWithStream(16384, 16384, 8, 6, 1, Row(64), 0); }, Expect::Either},
    {"png_stream_inflating_to_256_mib", PictureKind::Png,
     [] { return hardening::PngWithStream(16, 16, 8, 0, 0, Row(16 * 17), 256 * kMiB); }, Expect::Either},
    {"png_stream_inflating_to_256_mib_interlaced", PictureKind::Png,
     [] { return hardening::PngWithStream(16, 16, 8, 0, 1, Row(16 * 17), 256 * kMiB); }, Expect::Either},

    // Bitmaps: uncompressed rows must be present; RLE can stop anywhere,
    // but never writes outside its rows.
    {"bmp_65536_square_without_rows", PictureKind::Bitmap, [] { return hardening::Bmp(65536, 65536, 24, 0, {}, Row(64)); },
     Expect::Fails},
    {"bmp_rle_2g_square", PictureKind::Bitmap,
     [] { return hardening::Bmp(0x7FFFFFFF, 0x7FFFFFFF, 8, 1, GreyPalette(), Rle8({0, 1})); }, Expect::TooLarge},
    {"bmp_rle_largest_legal_with_an_empty_stream", PictureKind::Bitmap,
     [] { return hardening::Bmp(16384, 16384, 8, 1, GreyPalette(), Rle8({0, 1})); }, Expect::Either},
    {"bmp_height_of_int_min", PictureKind::Bitmap,
     [] { return hardening::Bmp(16, std::numeric_limits<std::int32_t>::min(), 24, 0, {}, Row(64)); }, Expect::Fails},
    {"bmp_width_0_height_2g", PictureKind::Bitmap, [] { return hardening::Bmp(0, 0x7FFFFFFF, 24, 0, {}, {}); },
     Expect::Either},
    {"bmp_1bit_width_2g", PictureKind::Bitmap, [] { return hardening::Bmp(0x7FFFFFFF, 1, 1, 0, GreyPalette(), Row(64)); },
     Expect::Fails},
    {"bmp_rle_runs_past_rows_and_top", PictureKind::Bitmap,
     [] {
       // Runs longer than the row, an absolute run longer than the row, a
       // delta far right and up, end-of-line past the top row.
       return hardening::Bmp(4, 4, 8, 1, GreyPalette(),
                             Rle8({255, 7, 0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 2, 255, 255, 9, 9, 0, 0, 0, 0,
                                   0, 0, 0, 0, 200, 3}));
     },
     Expect::Either},

    // Icons: the entry's own header decides.
    {"ico_png_entry_65535_square", PictureKind::Icon, [] { return hardening::Ico(PngEntry(65535, 65535)); },
     Expect::TooLarge},
    {"ico_bitmap_entry_2g_square", PictureKind::Icon,
     [] { return hardening::Ico(hardening::DibInfo(0x7FFFFFFF, 0x7FFFFFFE, 32)); }, Expect::Fails},

    // Content reader: TIFF, JPEG and GIF headers decide; legal sizes over a
    // few bytes cost nothing.
    {"tiff_100000_square", PictureKind::Wic, [] { return hardening::Tiff(100000, 100000, 1, Row(16)); },
     Expect::TooLarge},
    {"tiff_largest_legal_with_one_strip_byte", PictureKind::Wic, [] { return hardening::Tiff(16384, 16384, 1, Row(1)); },
     Expect::Either},
    {"tiff_largest_legal_deflate_strip_of_one_row", PictureKind::Wic,
     [] { return hardening::Tiff(16384, 16384, 8, test::Compress(Row(16384))); }, Expect::Either},
    {"jpeg_65500_square", PictureKind::Wic,
     [] { return hardening::JpegWithSize(test::ReadFile(test::DataPath("hardening/small.jpg")), 65500, 65500); },
     Expect::TooLarge},
    {"jpeg_largest_legal_over_a_tiny_scan", PictureKind::Wic,
     [] { return hardening::JpegWithSize(test::ReadFile(test::DataPath("hardening/small.jpg")), 16384, 16384); },
     Expect::Either},
    {"gif_65535_square", PictureKind::Wic,
     [] { return hardening::GifWithSize(test::ReadFile(test::DataPath("hardening/small.gif")), 65535, 65535); },
     Expect::TooLarge},
    {"gif_largest_legal_over_a_tiny_image", PictureKind::Wic,
     [] { return hardening::GifWithSize(test::ReadFile(test::DataPath("hardening/small.gif")), 16384, 16384); },
     Expect::Either},

    // Enhanced metafiles.
    {"emf_extreme_frame_and_coordinates", PictureKind::Metafile,
     [] {
       return Emf(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
                  std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max())
           .Add(kRectangle, {kIntMin, kIntMin, kIntMax, kIntMax})
           .Add(kEllipse, {kIntMin, kIntMin, kIntMax, kIntMax})
           .Add(kRoundRect, {kIntMin, kIntMin, kIntMax, kIntMax, kIntMax, kIntMax})
           .Add(kArc, {kIntMin, kIntMin, kIntMax, kIntMax, kIntMax, 0, 0, kIntMax})
           .Add(kPolygon, {0, 0, 0, 0, 3, kIntMin, kIntMin, kIntMax, 0, 0, kIntMax})
           .Add(kMoveToEx, {kIntMin, kIntMin})
           .Add(kLineTo, {kIntMax, kIntMax})
           .Build();
     },
     Expect::Either},
    {"emf_tiny_frame_scaling_everything_up", PictureKind::Metafile,
     [] {
       return Emf(0, 0, 1, 1)
           .Add(kEllipse, {kIntMin, kIntMin, kIntMax, kIntMax})
           .Add(kPolyBezier16, {0, 0, 0, 0, 4, 0x80008000u, 0x7FFF8000u, 0x80007FFFu, 0x7FFF7FFFu})
           .Build();
     },
     Expect::Either},
    {"emf_huge_counts", PictureKind::Metafile,
     [] {
       return Emf()
           .Counts(0xFFFFFFFFu, 0xFFFF)
           .Add(kPolygon, {0, 0, 0, 0, 0x7FFFFFFF, 1, 2})
           .Add(kPolyPolygon, {0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 3})
           .Add(kPolyBezier16, {0, 0, 0, 0, 0x40000000u, 0})
           .AddRaw(kExtTextOutW, EmfText(0xFFFFFFFFu, u"x"))
           .Build();
     },
     Expect::Either},
    {"emf_degenerate_and_non_finite_transforms", PictureKind::Metafile,
     [] {
       const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
       return Emf()
           .Add(kSetWorldTransform, {FloatBits(nan), 0, 0, FloatBits(nan), 0, 0})
           .Add(kRectangle, {0, 0, 500, 500})
           .Add(kSetWorldTransform, {FloatBits(inf), 0, 0, FloatBits(-inf), FloatBits(inf), 0})
           .Add(kEllipse, {0, 0, 500, 500})
           .Add(kModifyWorldTransform, {FloatBits(3e38f), 0, 0, FloatBits(3e38f), 0, 0, 2})
           .Add(kModifyWorldTransform, {FloatBits(3e38f), 0, 0, FloatBits(3e38f), 0, 0, 2})
           .Add(kPolyBezier16, {0, 0, 0, 0, 4, 0, 0x03E803E8u, 0x000003E8u, 0x03E80000u})
           .Add(kSetWorldTransform, {FloatBits(1e-38f), 0, 0, FloatBits(1e-38f), 0, 0})
           .Add(kEllipse, {0, 0, 500, 500})
           .Add(kSetWorldTransform, {FloatBits(1), 0, 0, FloatBits(1), 0, 0})
           .Add(kSetMapMode, {8})
           .Add(kSetWindowExtEx, {0, 0})
           .Add(kSetViewportExtEx, {kIntMax, kIntMin})
           .Add(kScaleViewportExtEx, {kIntMax, 0, kIntMin, 0})
           .Add(kRectangle, {0, 0, 500, 500})
           .Build();
     },
     Expect::Either},
    {"emf_huge_pen_and_font", PictureKind::Metafile,
     [] {
       Bytes font;
       hardening::Le32(font, 2);
       const Bytes lf = Logfont(std::numeric_limits<std::int32_t>::min());
       font.insert(font.end(), lf.begin(), lf.end());
       Bytes font2;
       hardening::Le32(font2, 3);
       const Bytes lf2 = Logfont(std::numeric_limits<std::int32_t>::max());
       font2.insert(font2.end(), lf2.begin(), lf2.end());
       return Emf()
           .Add(kCreatePen, {1, 0, kIntMax, 0, 0xFF})
           .Add(kSelectObject, {1})
           .Add(kMoveToEx, {0, 0})
           .Add(kLineTo, {1000, 1000})
           .Add(kRectangle, {100, 100, 900, 900})
           .AddRaw(kExtCreateFontIndirectW, font)
           .Add(kSelectObject, {2})
           .AddRaw(kExtTextOutW, EmfText(5, u"Hello"))
           .AddRaw(kExtCreateFontIndirectW, font2)
           .Add(kSelectObject, {3})
           .AddRaw(kExtTextOutW, EmfText(5, u"Hello"))
           .Build();
     },
     Expect::Either},
    {"emf_bitmap_record_declaring_65535_square", PictureKind::Metafile,
     [] {
       return Emf()
           .AddRaw(kStretchDIBits, EmfStretchDib(hardening::DibInfo(65535, 65535, 24), Row(64),
                                                 std::numeric_limits<std::int32_t>::max(),
                                                 std::numeric_limits<std::int32_t>::max()))
           .Build();
     },
     Expect::Either},
    {"emf_rle_bitmap_record_of_the_largest_record_size", PictureKind::Metafile,
     [] {
       return Emf()
           .AddRaw(kStretchDIBits, EmfStretchDib(hardening::DibInfo(8192, 8192, 8, 1), Rle8({0, 1}), 1000, 1000))
           .Build();
     },
     Expect::Either},
    {"emf_a_million_saved_states", PictureKind::Metafile,
     [] {
       Emf emf;
       for (int i = 0; i < 1'000'000; ++i) emf.Add(kSaveDC, {});
       return emf.Add(kEllipse, {0, 0, 1000, 1000}).Build();
     },
     Expect::Either},

    // Placeable Windows metafiles.
    {"wmf_extreme_box_coordinates_and_counts", PictureKind::Metafile,
     [] {
       return Wmf(-32768, -32768, 32767, 32767, 1)
           .Add(kMetaRectangle, {0x7FFF, 0x7FFF, 0x8000, 0x8000})
           .Add(kMetaEllipse, {0x7FFF, 0x7FFF, 0x8000, 0x8000})
           .Add(kMetaArc, {0x7FFF, 0, 0, 0x7FFF, 0x7FFF, 0x7FFF, 0x8000, 0x8000})
           .Add(kMetaPolygon, {0x7FFF, 1, 2})
           .Add(kMetaPolyPolygon, {0xFFFF, 0xFFFF, 0xFFFF})
           .Build();
     },
     Expect::Either},
    {"wmf_degenerate_window_huge_pen_and_font", PictureKind::Metafile,
     [] {
       return Wmf(0, 0, 1000, 1000, 1440)
           .Add(kMetaSetMapMode, {8})
           .Add(kMetaSetWindowExt, {0, 0})
           .Add(kMetaRectangle, {500, 500, 0, 0})
           .Add(kMetaScaleWindowExt, {0, 0x7FFF, 0, 0x7FFF})
           .Add(kMetaEllipse, {500, 500, 0, 0})
           .Add(kMetaSetWindowExt, {1000, 1000})
           .Add(kMetaCreatePen, {0, 0x7FFF, 0, 0xFF, 0})
           .Add(kMetaSelectObject, {0})
           .Add(kMetaRectangle, {900, 900, 100, 100})
           .Add(kMetaCreateFont, {0x8000, 0, 0, 0, 400, 0, 0, 0, 'S' | ('a' << 8), 'n' | ('s' << 8), 0})
           .Add(kMetaSelectObject, {1})
           .Add(kMetaTextOut, {5, 'H' | ('e' << 8), 'l' | ('l' << 8), 'o', 500, 10})
           .Build();
     },
     Expect::Either},
    {"wmf_bitmap_record_declaring_65535_square", PictureKind::Metafile,
     [] {
       Bytes r;
       for (const std::uint16_t v : {0x0020, 0x00CC, 0xFFFF, 0xFFFF, 0, 0, 1000, 1000, 0, 0}) hardening::Le16(r, v);
       const Bytes info = hardening::DibInfo(65535, 65535, 24);
       r.insert(r.end(), info.begin(), info.end());
       r.resize(r.size() + 64);
       return Wmf(0, 0, 1000, 1000, 1440).AddRaw(kMetaDibStretchBlt, r).Build();
     },
     Expect::Either},
};

class HostileFile : public testing::TestWithParam<Hostile> {};

TEST_P(HostileFile, FailsOrLoadsWithinItsMemory) {
  const Hostile& h = GetParam();
  // A known fault's reproducer is in tests/data/regressions, where the
  // regression test checks that it loads or fails as its kind describes;
  // its memory is what the fault is about, so it is not spent here twice.
  if (h.knownFault != nullptr) GTEST_SKIP() << "known fault: " << h.knownFault;
  const Bytes bytes = h.build();

  const std::optional<std::uint64_t> before = hardening::CurrentMemory();
  hardening::ResetPeakMemory();
  const test::LoadCheck outcome = test::CheckLoad(h.kind, bytes);
  const std::optional<std::uint64_t> peak = hardening::PeakMemory();

  EXPECT_EQ(outcome.problem, "");
  if (h.expect == Expect::Fails || h.expect == Expect::TooLarge) {
    EXPECT_FALSE(outcome.loaded);
  }
  if (h.expect == Expect::TooLarge) {
    const std::unique_ptr<TGraphic> picture = NewGraphic(h.kind);
    EXPECT_THROW(picture->LoadFromBytes(bytes), EPictureTooLarge);
  }
  if (!before || !peak) GTEST_SKIP() << "the system does not report this process's memory";
  EXPECT_LT(*peak, *before + kMemoryAllowance)
      << "peak " << *peak / kMiB << " MiB, before " << *before / kMiB << " MiB; the file "
      << (outcome.loaded ? "loaded" : "was refused");
}

INSTANTIATE_TEST_SUITE_P(Built, HostileFile, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// RLE that runs past its rows drops what falls outside; it never wraps into
// the next row or writes beyond the picture.
TEST(RleBounds, RunsPastTheRowAreDroppedNotWrapped) {
  TBitmap bitmap;
  // 4 x 2: bottom row a run of 9 pixels of index 200, then end of bitmap.
  bitmap.LoadFromBytes(hardening::Bmp(4, 2, 8, 1, GreyPalette(), Rle8({9, 200, 0, 1})));
  const RgbaImage& p = bitmap.Pixels();
  ASSERT_EQ(p.width, 4);
  ASSERT_EQ(p.height, 2);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(p.Pixel(x, 1)[0], 200) << x;  // bottom row, written
    EXPECT_EQ(p.Pixel(x, 0)[3], 0) << x;    // top row, left unwritten
  }
}

}  // namespace
}  // namespace velmora
