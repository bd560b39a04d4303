// The enhanced metafile: header checks and the record player.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "graphics/core/checked.h"
#include "graphics/metafile/play.h"
#include "graphics/metafile/player.h"
#include "graphics/metafile/records.h"

namespace velmora::metafile {

namespace {

// Reads enhanced metafiles and replays them on a DeviceContext. ReadEmf checks the header and the
// record chain, EmfSetup turns the header's sizes into a mapping onto the destination, and PlayEmf
// runs the records through an EmfPlayer. The player hands each record to one switch, which decodes
// fields at fixed byte offsets and calls the matching drawing operation. Pens, brushes and fonts
// pass through a table of numbered slots: creation records fill a slot and selection records copy
// it into the context. ReadEmf has to succeed first, because the other two rely on the header it
// returns.
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kEmfHeaderSize = 88;           // the header record's fixed fields

// Record types.
enum : std::uint32_t {
  // Values follow from position, counting up from 1, so a name inserted in the middle would
  // renumber those after it up to the next explicit value. A new type also needs a case in
  // EmfPlayer::Record before it does anything.
  kHeader = 1, kPolyBezier, kPolygon, kPolyline, kPolyBezierTo, kPolylineTo, kPolyPolyline, kPolyPolygon,
  kSetWindowExtEx, kSetWindowOrgEx, kSetViewportExtEx, kSetViewportOrgEx, kSetBrushOrgEx, kEof, kSetPixelV,
  kSetMapperFlags, kSetMapMode, kSetBkMode, kSetPolyFillMode, kSetRop2, kSetStretchBltMode, kSetTextAlign,
  kSetColorAdjustment, kSetTextColor, kSetBkColor, kOffsetClipRgn, kMoveToEx, kSetMetaRgn, kExcludeClipRect,
  kIntersectClipRect, kScaleViewportExtEx, kScaleWindowExtEx, kSaveDC, kRestoreDC, kSetWorldTransform,
  kModifyWorldTransform, kSelectObject, kCreatePen, kCreateBrushIndirect, kDeleteObject, kAngleArc, kEllipse,
  kRectangle, kRoundRect, kArc, kChord, kPie, kSelectPalette, kCreatePalette, kSetPaletteEntries,
  kResizePalette, kRealizePalette, kExtFloodFill, kLineTo, kArcTo, kPolyDraw, kSetArcDirection, kSetMiterLimit,
  kBeginPath, kEndPath, kCloseFigure, kFillPath, kStrokeAndFillPath, kStrokePath, kFlattenPath, kWidenPath,
  kSelectClipPath, kAbortPath, kGdiComment = 70, kFillRgn, kFrameRgn, kInvertRgn, kPaintRgn, kExtSelectClipRgn,
  kBitBlt, kStretchBlt, kMaskBlt, kPlgBlt, kSetDIBitsToDevice, kStretchDIBits, kExtCreateFontIndirectW,
  kExtTextOutA, kExtTextOutW, kPolyBezier16, kPolygon16, kPolyline16, kPolyBezierTo16, kPolylineTo16,
  kPolyPolyline16, kPolyPolygon16, kPolyDraw16, kCreateMonoBrush, kCreateDibPatternBrushPt, kExtCreatePen,
  kSmallTextOut = 108, kAlphaBlend = 114, kTransparentBlt = 116, kGradientFill = 118,
};

// Each record starts with its type and its size in bytes, 32 bits each.
constexpr RecordFormat kEmfRecords{8, kEof, [](const RecordView& head) {
                                 // The chain check in ReadEmf and the playback in EmfPlayer::Play
                                 // both use this format, so they split the data into the same
                                 // records.
                                 return RecordFormat::Head{head.U32(0), head.U32(4)};
                               }};

// Selection records name a stock object by its number with the top bit set.
constexpr std::uint32_t kStockFlag = 0x80000000u;

// The stock objects: the white, light grey, grey, dark grey, black and
// hollow brushes (0 .. 5; 18, the device context's own brush, is taken as
// white), the white, black and hollow pens (6 .. 8; 19, the device
// context's own pen, is taken as black), and the fonts (10 .. 17 but 15,
// which is the palette; 10, 11 and 16 are fixed-pitch). Other numbers name
// nothing.
GraphicsObject StockObject(std::uint32_t id) {
  // Indexed directly by stock numbers 0 to 4, so the order of the greys matters.
  static constexpr std::uint8_t kGreys[] = {255, 192, 128, 64, 0};
  GraphicsObject o;
  if (id <= 4 || id == 18) {
    o.kind = GraphicsObject::Kind::Brush;
    // Number 18 lies outside kGreys and must be handled before the table is indexed.
    const std::uint8_t g = id == 18 ? 255 : kGreys[id];
    o.brush.colour = {g, g, g};
  } else if (id == 5) {
    o.kind = GraphicsObject::Kind::Brush;
    o.brush.style = kBsNull;
  } else if (id == 6 || id == 7 || id == 8 || id == 19) {
    o.kind = GraphicsObject::Kind::Pen;
    // A cosmetic pen stays one pixel wide whatever the mapping, so the width is left at its
    // default.
    o.pen.kind = LogPen::Kind::Cosmetic;
    o.pen.colour = id == 6 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    if (id == 8) o.pen.style = kPsNull;
  } else if (id >= 10 && id <= 17 && id != 15) {
    o.kind = GraphicsObject::Kind::Font;
    // The remaining stock fonts keep an empty face name and the default size and weight.
    if (id == 10 || id == 11 || id == 16) o.font.face = "monospace";
  }
  // A number that matched no branch returns the object as it was default constructed.
  return o;
}

// Plays one metafile: it holds the object slots and the last font made, while the rest of the
// drawing state lives in the DeviceContext. Record is the single entry for records, and the other
// private methods decode the ones too long for a line of its switch.
class EmfPlayer {
 public:
  // Index 0 of the object table stands for the metafile itself.
  EmfPlayer(const EmfHeader& header, DeviceContext& dc) : dc_(dc), objects_(std::max<std::size_t>(header.handles, 1), 1) {}

  void Play(std::span<const std::uint8_t> data) {
    // Playback starts at offset 0, so the header record comes through Record as well and ends in
    // its default case.
    PlayRecords(data, 0, kEmfRecords, dc_.Budget(), [this](std::uint32_t type, const RecordView& r) { Record(type, r); });
  }

 private:
  // Points of the record's array, count first: 32-bit or 16-bit pairs.
  std::vector<PointD> Points(const RecordView& r, std::uint64_t countAt, std::uint64_t pointsAt, bool small) {
    // The count comes from the file and is not trusted here; PointArray tests it.
    const std::uint64_t count = r.U32(countAt);
    return PointArray(r, pointsAt, count, small);
  }
  // Reads count pairs starting at a given offset, as doubles. It throws RecordTooShort rather than
  // return part of the array, so a caller can rely on getting exactly count points.
  std::vector<PointD> PointArray(const RecordView& r, std::uint64_t at, std::uint64_t count, bool small) {
    const std::uint64_t each = small ? 4 : 8;
    // The count is checked against the bytes the record holds, and against
    // the limit, before anything is allocated.
    const auto bytes = CheckedMul(count, each);
    // Three 16-bit points need 12 bytes, three 32-bit ones 24. The product is checked for overflow
    // first, since a wrapped size could pass the test against the record.
    if (!bytes || !r.Has(at, *bytes) || count > kMaxRecordPoints) throw RecordTooShort{};
    std::vector<PointD> out;
    out.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      if (small) out.push_back({static_cast<double>(r.I16(at + 4 * i)), static_cast<double>(r.I16(at + 4 * i + 2))});
      else out.push_back({static_cast<double>(r.I32(at + 8 * i)), static_cast<double>(r.I32(at + 8 * i + 4))});
    }
    return out;
  }
  // Splits one shared point array into figures. The counts start at byte 32 and the points follow
  // them: with 2 figures of 3 and 4 points, the counts sit at 32 and 36, the points start at 40,
  // and the figures take points 0 to 2 and 3 to 6.
  std::vector<std::vector<PointD>> PolyPoints(const RecordView& r, bool small) {
    const std::uint64_t polys = r.U32(24), total = r.U32(28);
    const auto countBytes = CheckedMul(polys, 4);
    // Testing that all the counts are present also bounds the loop below by the size of the
    // record.
    if (!countBytes || !r.Has(32, *countBytes)) throw RecordTooShort{};
    const std::vector<PointD> all = PointArray(r, 32 + *countBytes, total, small);
    std::vector<std::vector<PointD>> out;
    std::uint64_t at = 0;
    for (std::uint64_t i = 0; i < polys; ++i) {
      const std::uint64_t n = r.U32(32 + 4 * i);
      // Here at never passes all.size(), so the subtraction cannot wrap. A count asking for more
      // points than remain ends the split, and the figures already cut are kept.
      if (n > all.size() - at) break;
      out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + n));
      at += n;
    }
    return out;
  }
  static Affine Xform(const RecordView& r, std::uint64_t at) {
    // Six consecutive floats, 24 bytes: the four matrix terms, then the two translations, the same
    // order EmfSetup uses to build its transform.
    return {r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20)};
  }
  // Rectangles of region data: a 32-byte header, then the rectangles.
  static std::vector<std::array<double, 4>> Region(const RecordView& r, std::uint64_t at, std::uint64_t size) {
    std::vector<std::array<double, 4>> rects;
    // Unlike the point readers, this returns an empty list instead of throwing when the region is
    // shorter than its header or runs past the record.
    if (size < 32 || !r.Has(at, size)) return rects;
    // The stored count is capped by what the size leaves room for: a size of 64 holds (64 - 32) /
    // 16 = 2 rectangles, even if the count says 5.
    const std::uint64_t count = std::min<std::uint64_t>(r.U32(at + 8), (size - 32) / 16);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t p = at + 32 + 16 * i;
      // The order is left, top, right, bottom, as the context's rectangle calls expect. The units
      // depend on the caller: logical for filling and framing, reference device pixels for
      // clipping.
      rects.push_back({1.0 * r.I32(p), 1.0 * r.I32(p + 4), 1.0 * r.I32(p + 8), 1.0 * r.I32(p + 12)});
    }
    return rects;
  }

  void Select(std::uint32_t index) {
    // The flag is removed to get the stock number, so 0x80000007 selects stock object 7, the black
    // pen. Stock objects are built on the spot and take no slot in the table.
    if (index & kStockFlag) SelectInto(StockObject(index & ~kStockFlag), dc_);
    else objects_.Select(index, dc_);
  }

  // The brush a region record names: one of the table or a stock brush. The
  // white solid brush stands in for an index that names neither.
  LogBrush RegionBrush(std::uint32_t index, bool stock) {
    // The slot may hold a pen or a font instead, so the kind is tested before its brush is used.
    const GraphicsObject* o = objects_.At(index);
    if (o && o->kind == GraphicsObject::Kind::Brush) return o->brush;
    if (stock && (index & kStockFlag)) {
      const GraphicsObject s = StockObject(index & ~kStockFlag);
      if (s.kind == GraphicsObject::Kind::Brush) return s.brush;
    }
    return LogBrush{};
  }

  // Decodes a bitmap stored inside the record. Four 32-bit values from infoAt give the offset and
  // size of the bitmap header and then of the pixels, with offsets counted from the start of the
  // record. An empty result means the caller draws nothing, and a usageAt of 0 skips the palette
  // test.
  std::optional<RgbaImage> Bitmap(const RecordView& r, std::uint64_t usageAt, std::uint64_t infoAt, bool keepAlpha) {
    // Colour tables of palette indices need the palette the picture was
    // made with; such bitmaps are left out.
    if (usageAt && r.U32(usageAt) != 0) return std::nullopt;
    const std::uint32_t offInfo = r.U32(infoAt), cbInfo = r.U32(infoAt + 4);
    const std::uint32_t offBits = r.U32(infoAt + 8), cbBits = r.U32(infoAt + 12);
    if (cbInfo == 0 || !r.Has(offInfo, cbInfo) || !r.Has(offBits, cbBits)) return std::nullopt;
    // Decoding is given the budget of the whole playback, so embedded pictures count against the
    // same limit as the drawing.
    return DecodeRecordBitmap(r.Bytes(offInfo, cbInfo), r.Bytes(offBits, cbBits), keepAlpha, dc_.Budget());
  }

  // BitBlt, StretchBlt, AlphaBlend and TransparentBlt share one layout.
  void Blit(std::uint32_t type, const RecordView& r) {
    ImageCall call;
    call.x = r.I32(24);
    call.y = r.I32(28);
    call.width = r.I32(32);
    call.height = r.I32(36);
    // One field with three meanings: a raster operation for the two plain copies, the blend
    // settings for AlphaBlend, and the colour to leave out for TransparentBlt.
    const std::uint32_t rop = r.U32(40);
    const double xSrc = r.I32(44), ySrc = r.I32(48);
    const Affine xf = Xform(r, 52);
    const bool hasSource = r.U32(88) != 0;
    // Without a bitmap, the plain copies can still paint with the current brush through their
    // raster operation. The other two types have nothing to combine and are skipped.
    if (!hasSource) {
      if (type == kBitBlt || type == kStretchBlt) dc_.PatBlt(call.x, call.y, call.width, call.height, rop);
      return;
    }
    double cxSrc = call.width, cySrc = call.height;
    // A BitBlt record has no source size of its own, so the destination size stands for it. The
    // fields at 100 and 104 are read only for the types that scale.
    if (type != kBitBlt) {
      cxSrc = r.I32(100);
      cySrc = r.I32(104);
    }
    const std::optional<RgbaImage> image = Bitmap(r, 80, 84, type == kAlphaBlend);
    if (!image) return;
    // Source coordinates are the source device's, through its transform.
    const PointD s = xf.Apply({xSrc, ySrc}), e = xf.ApplyVector({cxSrc, cySrc});
    // The call only borrows the picture, so image has to stay alive until DrawImage returns.
    call.image = &*image;
    call.srcX = s.x;
    call.srcY = s.y;
    call.srcWidth = e.x;
    call.srcHeight = e.y;
    if (type == kAlphaBlend) {
      call.mode = ImageCall::Mode::AlphaBlend;
      // Bits 16 to 23 hold the constant alpha and bit 24 turns on per-pixel alpha: 0x01800000
      // gives a constant alpha of 128 with per-pixel alpha.
      call.constantAlpha = static_cast<int>((rop >> 16) & 0xFF);
      call.sourceAlpha = ((rop >> 24) & 0x01) != 0;
    } else if (type == kTransparentBlt) {
      call.mode = ImageCall::Mode::Transparent;
      call.transparent = DecodeColourRef(rop);
    } else {
      call.rop = rop;
    }
    dc_.DrawImage(call);
  }

  // StretchDIBits and SetDIBitsToDevice: the source rectangle is in the
  // bitmap's own pixels, counted from its lower left corner when it is
  // stored bottom-up.
  void DibToDevice(std::uint32_t type, const RecordView& r) {
    ImageCall call;
    call.x = r.I32(24);
    call.y = r.I32(28);
    const double xSrc = r.I32(32), ySrc = r.I32(36), cxSrc = r.I32(40), cySrc = r.I32(44);
    // Only StretchDIBits carries a raster operation and a separate destination size.
    // SetDIBitsToDevice keeps the default source copy and uses the source size for the destination
    // too.
    if (type == kStretchDIBits) {
      call.rop = r.U32(68);
      call.width = r.I32(72);
      call.height = r.I32(76);
    } else {
      call.width = cxSrc;
      call.height = cySrc;
    }
    const std::uint32_t cbInfo = r.U32(52);
    // A record without a bitmap becomes a pattern operation on the destination rectangle.
    if (cbInfo == 0) {
      dc_.PatBlt(call.x, call.y, call.width, call.height, call.rop);
      return;
    }
    const std::uint32_t offInfo = r.U32(48);
    // The row order has to come from the stored header, because the decoded picture has its rows
    // top to bottom either way. The range is tested here since Bitmap makes its own test only
    // afterwards.
    const bool bottomUp = r.Has(offInfo, cbInfo) && StoredBottomUp(r.Bytes(offInfo, cbInfo));
    const std::optional<RgbaImage> image = Bitmap(r, 64, 48, false);
    if (!image) return;
    call.image = &*image;
    call.srcX = xSrc;
    // Converts the distance from the bottom into a top row where needed: in a bottom-up picture of
    // 100 rows, a part 20 rows high that starts 10 rows up begins at row 70.
    call.srcY = SourceTop(bottomUp, image->height, ySrc, cySrc);
    call.srcWidth = cxSrc;
    call.srcHeight = cySrc;
    dc_.DrawImage(call);
  }

  void Text(std::uint32_t type, const RecordView& r) {
    TextCall call;
    call.reference = {1.0 * r.I32(36), 1.0 * r.I32(40)};
    const std::uint32_t chars = r.U32(44), offString = r.U32(48);
    call.options = r.U32(52);
    // This option means the record leaves out the 16-byte rectangle, which moves the offset of the
    // advances from byte 72 to byte 56.
    const bool noRect = (call.options & 0x100) != 0;
    if (!noRect) call.rect = std::array<double, 4>{1.0 * r.I32(56), 1.0 * r.I32(60), 1.0 * r.I32(64), 1.0 * r.I32(68)};
    const std::uint32_t offDx = r.U32(noRect ? 56 : 72);
    const bool wide = type == kExtTextOutW;
    // The length counts characters for the 8-bit record and 16-bit units for the wide one, so 5
    // units take 10 bytes.
    const auto bytes = CheckedMul(chars, wide ? 2 : 1);
    if (!bytes || !r.Has(offString, *bytes)) return;
    // Eight-bit text is decoded with the character set of the font made last, kept in font_, and
    // not with that of the selected font.
    call.text = wide ? DecodeUtf16(r.Bytes(offString, *bytes), false) : DecodeAnsiText(r.Bytes(offString, *bytes), font_.charset);
    if (offDx != 0) {
      // With this option each character has a horizontal and a vertical advance, so 3 characters
      // need 6 values, or 24 bytes.
      const std::uint64_t perChar = (call.options & kEtoPdy) ? 2 : 1;
      const std::uint64_t count = std::uint64_t{chars} * perChar;
      // Advances that do not fit in the record are dropped as a whole. The list then stays empty,
      // which makes TextOut use the font's own advances.
      if (r.Has(offDx, count * 4))
        for (std::uint64_t i = 0; i < count; ++i) call.dx.push_back(r.I32(offDx + 4 * i));
    }
    dc_.TextOut(call);
  }

  // The compact text record has no advances, so dx stays empty and the font's own apply. Its
  // string has no stored offset and directly follows the fixed fields.
  void SmallText(const RecordView& r) {
    TextCall call;
    call.reference = {1.0 * r.I32(8), 1.0 * r.I32(12)};
    const std::uint32_t chars = r.U32(16);
    call.options = r.U32(20);
    // The text starts at byte 36, or at byte 52 when the 16-byte rectangle comes first.
    std::uint64_t at = 36;
    if (!(call.options & 0x100)) {
      call.rect = std::array<double, 4>{1.0 * r.I32(36), 1.0 * r.I32(40), 1.0 * r.I32(44), 1.0 * r.I32(48)};
      at += 16;
    }
    const bool narrow = (call.options & 0x200) != 0;
    const std::uint64_t bytes = std::uint64_t{chars} * (narrow ? 1 : 2);
    if (!r.Has(at, bytes)) return;
    call.text = narrow ? DecodeAnsiText(r.Bytes(at, bytes), font_.charset) : DecodeUtf16(r.Bytes(at, bytes), false);
    dc_.TextOut(call);
  }

  void Gradient(const RecordView& r) {
    const std::uint64_t vertices = r.U32(24), shapes = r.U32(28);
    const int mode = static_cast<int>(r.U32(32));
    const auto vertexBytes = CheckedMul(vertices, 16);
    // Triangles name three vertices per shape, rectangles two opposite corners.
    const std::uint64_t perShape = mode == 2 ? 3 : 2;
    const auto shapeBytes = CheckedMul(shapes, perShape * 4);
    // The indices follow the vertices directly: 3 vertices end at 36 + 48 = 84, where one
    // triangle's 12 bytes of indices begin. If either array does not fit, nothing is drawn.
    if (!vertexBytes || !shapeBytes || !r.Has(36, *vertexBytes) || !r.Has(36 + *vertexBytes, *shapeBytes)) return;
    std::vector<GradientVertex> v;
    for (std::uint64_t i = 0; i < vertices; ++i) {
      const std::uint64_t p = 36 + 16 * i;
      // Colour channels are 16 bits wide with the familiar 8-bit value in the upper byte, so
      // 0x8000 becomes 128 and 0xFF00 becomes 255. The fourth channel, alpha, is not read.
      v.push_back({{1.0 * r.I32(p), 1.0 * r.I32(p + 4)}, r.U16(p + 8) / 256.0, r.U16(p + 10) / 256.0, r.U16(p + 12) / 256.0});
    }
    std::vector<std::uint32_t> indices;
    for (std::uint64_t i = 0; i < shapes * perShape; ++i) indices.push_back(r.U32(36 + *vertexBytes + 4 * i));
    dc_.GradientFill(v, indices, mode);
  }

  // Object creation: each record names the slot of the object it makes, and
  // one naming no slot makes nothing.

  // CreatePen: an old-style pen.
  void CreatePen(const RecordView& r) {
    GraphicsObject* o = objects_.At(r.U32(8));
    if (!o) return;
    o->kind = GraphicsObject::Kind::Pen;
    // The slot may have held another pen, so it is reset first; otherwise a pen kind or dashes
    // left from before would carry over.
    o->pen = LogPen{};
    o->pen.style = r.U32(12);
    // The value is widened to double before abs, because the most negative 32-bit integer has no
    // positive counterpart as an integer.
    o->pen.width = std::abs(static_cast<double>(r.I32(16)));
    o->pen.colour = DecodeColourRef(r.U32(24));
  }

  // ExtCreatePen: a cosmetic or geometric pen, with its own dashes when its
  // style is the user's; a hollow brush makes a hollow pen.
  void ExtCreatePen(const RecordView& r) {
    GraphicsObject* o = objects_.At(r.U32(8));
    if (!o) return;
    LogPen p;
    p.style = r.U32(28);
    p.kind = (p.style & kPsGeometric) ? LogPen::Kind::Geometric : LogPen::Kind::Cosmetic;
    p.width = r.U32(32);
    // Only the line type is replaced, while the end, join and geometric bits stay: 0x10001 becomes
    // 0x10005. It must come before the dash test below, so that a hollow pen reads no dashes.
    if (r.U32(36) == kBsNull) p.style = (p.style & ~kPsStyleMask) | kPsNull;
    p.colour = DecodeColourRef(r.U32(40));
    const std::uint64_t entries = r.U32(48);
    // A dash list of more than 16 entries, or one that runs past the record, is ignored and the
    // pen keeps an empty userStyle.
    if ((p.style & kPsStyleMask) == kPsUserStyle && entries <= 16 && r.Has(52, entries * 4))
      for (std::uint64_t i = 0; i < entries; ++i) p.userStyle.push_back(r.U32(52 + 4 * i));
    o->kind = GraphicsObject::Kind::Pen;
    o->pen = p;
  }

  void CreateBrushIndirect(const RecordView& r) {
    GraphicsObject* o = objects_.At(r.U32(8));
    if (!o) return;
    LogBrush b;
    // Style and hatch go through the shared translation helpers instead of being stored as read;
    // pattern stays null for these brushes.
    b.style = IndirectBrushStyle(r.U32(12));
    b.colour = DecodeColourRef(r.U32(16));
    b.hatch = IndirectBrushHatch(r.U32(20));
    o->kind = GraphicsObject::Kind::Brush;
    o->brush = b;
  }

  // CreateMonoBrush and CreateDibPatternBrushPt: a tile of a bitmap given
  // in colours (a table of palette indices is not drawn).
  void PatternBrush(std::uint32_t type, const RecordView& r) {
    GraphicsObject* o = objects_.At(r.U32(8));
    if (!o) return;
    LogBrush b;
    b.style = kBsDibPatternPt;
    const std::uint32_t offInfo = r.U32(16), cbInfo = r.U32(20), offBits = r.U32(24), cbBits = r.U32(28);
    if (r.U32(12) == 0 && cbInfo > 0 && r.Has(offInfo, cbInfo) && r.Has(offBits, cbBits)) {
      // The tile gets a budget of its own, so its size is limited separately and it takes nothing
      // from the playback's budget.
      raster::WorkBudget small(kMaxPatternPixels);
      if (auto image = DecodeRecordBitmap(r.Bytes(offInfo, cbInfo), r.Bytes(offBits, cbBits), false, small))
        b.pattern = std::make_shared<const RgbaImage>(std::move(*image));
    }
    // The record type alone decides this: a monochrome tile is painted in the text and background
    // colours current in the context.
    b.monochrome = type == kCreateMonoBrush;
    // The slot becomes a pattern brush even when no bitmap could be decoded; pattern is then null.
    o->kind = GraphicsObject::Kind::Brush;
    o->brush = b;
  }

  // ExtCreateFontIndirectW: the logical font, its face name in UTF-16 of
  // up to 32 characters. The font made last gives the code page of 8-bit
  // text.
  void CreateFont(const RecordView& r) {
    GraphicsObject* o = objects_.At(r.U32(8));
    if (!o) return;
    LogFont f;
    ReadLogFont(r, 12, 4, f);
    // The name follows the 28 bytes of numeric font fields that start at 12. Has(40, 0) makes sure
    // that Size() - 40 cannot wrap, and a record that ends early gives what it has: 60 bytes leave
    // 20, or 10 characters.
    if (r.Has(40, 0)) f.face = Utf8(DecodeUtf16(r.Bytes(40, std::min<std::uint64_t>(64, r.Size() - 40)), true));
    // This takes effect on creation, without waiting for the font to be selected.
    font_ = f;
    o->kind = GraphicsObject::Kind::Font;
    o->font = f;
  }

  // Palettes are not used for drawing; they take their slot.
  void CreatePalette(const RecordView& r) {
    // Overwriting the whole slot keeps a pen, brush or font that was there before from being
    // selected under the palette's number.
    if (GraphicsObject* o = objects_.At(r.U32(8))) *o = GraphicsObject{GraphicsObject::Kind::Other, {}, {}, {}};
  }

  // Offsets count from the start of the record, so 8 is the first field after type and size.
  // Records that carry a 16-byte bounding rectangle there have their own data from 24, and the
  // bounds are not read.
  void Record(std::uint32_t type, const RecordView& r) {
    switch (type) {
      case kPolyBezier: dc_.PolyBezier(Points(r, 24, 28, false)); break;
      case kPolyBezier16: dc_.PolyBezier(Points(r, 24, 28, true)); break;
      case kPolygon: dc_.Polygon(Points(r, 24, 28, false)); break;
      case kPolygon16: dc_.Polygon(Points(r, 24, 28, true)); break;
      case kPolyline: dc_.Polyline(Points(r, 24, 28, false)); break;
      case kPolyline16: dc_.Polyline(Points(r, 24, 28, true)); break;
      case kPolyBezierTo: dc_.PolyBezierTo(Points(r, 24, 28, false)); break;
      case kPolyBezierTo16: dc_.PolyBezierTo(Points(r, 24, 28, true)); break;
      case kPolylineTo: dc_.PolylineTo(Points(r, 24, 28, false)); break;
      case kPolylineTo16: dc_.PolylineTo(Points(r, 24, 28, true)); break;
      case kPolyPolyline: dc_.PolyPolyline(PolyPoints(r, false)); break;
      case kPolyPolyline16: dc_.PolyPolyline(PolyPoints(r, true)); break;
      case kPolyPolygon: dc_.PolyPolygon(PolyPoints(r, false)); break;
      case kPolyPolygon16: dc_.PolyPolygon(PolyPoints(r, true)); break;
      case kPolyDraw:
      case kPolyDraw16: {
        const bool small = type == kPolyDraw16;
        const std::vector<PointD> points = Points(r, 24, 28, small);
        // One type byte per point follows the points directly: four 16-bit points end at 28 + 16 =
        // 44, where their 4 type bytes start.
        dc_.PolyDraw(points, r.Bytes(28 + points.size() * (small ? 4 : 8), points.size()));
        break;
      }
      case kSetWindowExtEx: dc_.SetWindowExt(r.I32(8), r.I32(12)); break;
      case kSetWindowOrgEx: dc_.SetWindowOrg(r.I32(8), r.I32(12)); break;
      case kSetViewportExtEx: dc_.SetViewportExt(r.I32(8), r.I32(12)); break;
      case kSetViewportOrgEx: dc_.SetViewportOrg(r.I32(8), r.I32(12)); break;
      case kSetBrushOrgEx: dc_.SetBrushOrg(r.I32(8), r.I32(12)); break;
      case kSetPixelV: dc_.SetPixel({1.0 * r.I32(8), 1.0 * r.I32(12)}, DecodeColourRef(r.U32(16))); break;
      case kSetMapMode: dc_.SetMapMode(static_cast<int>(r.U32(8))); break;
      case kSetBkMode: dc_.SetBkMode(static_cast<int>(r.U32(8))); break;
      case kSetPolyFillMode: dc_.SetPolyFillMode(static_cast<int>(r.U32(8))); break;
      case kSetRop2: dc_.SetRop2(static_cast<int>(r.U32(8))); break;
      case kSetStretchBltMode: dc_.SetStretchMode(static_cast<int>(r.U32(8))); break;
      case kSetTextAlign: dc_.SetTextAlign(r.U32(8)); break;
      case kSetTextColor: dc_.SetTextColor(DecodeColourRef(r.U32(8))); break;
      case kSetBkColor: dc_.SetBkColor(DecodeColourRef(r.U32(8))); break;
      case kOffsetClipRgn: dc_.OffsetClipRgn(r.I32(8), r.I32(12)); break;
      case kMoveToEx: dc_.MoveTo({1.0 * r.I32(8), 1.0 * r.I32(12)}); break;
      case kSetMetaRgn: dc_.SetMetaRgn(); break;
      case kExcludeClipRect: dc_.ExcludeClipRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
      case kIntersectClipRect: dc_.IntersectClipRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
      case kScaleViewportExtEx: dc_.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
      case kScaleWindowExtEx: dc_.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
      case kSaveDC: dc_.SaveDC(); break;
      case kRestoreDC: dc_.RestoreDC(r.I32(8)); break;
      case kSetWorldTransform: dc_.SetWorldTransform(Xform(r, 8)); break;
      // The mode comes after the six floats of the matrix, at 8 + 24 = 32.
      case kModifyWorldTransform: dc_.ModifyWorldTransform(Xform(r, 8), static_cast<int>(r.U32(32))); break;
      case kSelectObject: Select(r.U32(8)); break;
      case kDeleteObject: objects_.Free(r.U32(8)); break;
      case kCreatePen: CreatePen(r); break;
      case kExtCreatePen: ExtCreatePen(r); break;
      case kCreateBrushIndirect: CreateBrushIndirect(r); break;
      case kCreateMonoBrush:
      case kCreateDibPatternBrushPt: PatternBrush(type, r); break;
      case kExtCreateFontIndirectW: CreateFont(r); break;
      case kCreatePalette: CreatePalette(r); break;
      case kAngleArc:
        dc_.AngleArc({1.0 * r.I32(8), 1.0 * r.I32(12)}, r.U32(16), r.F32(20), r.F32(24));
        break;
      case kEllipse: dc_.Ellipse(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
      case kRectangle: dc_.Rectangle(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
      case kRoundRect: dc_.RoundRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28)); break;
      case kArc:
      case kChord:
      case kPie:
      case kArcTo: {
        // The four arc records share one layout, so only the kind differs: the box comes first,
        // then the start and end points.
        const DeviceContext::ArcKind kind = type == kArc     ? DeviceContext::ArcKind::Arc
                                            : type == kChord ? DeviceContext::ArcKind::Chord
                                            : type == kPie   ? DeviceContext::ArcKind::Pie
                                                             : DeviceContext::ArcKind::ArcTo;
        dc_.Arc(kind, r.I32(8), r.I32(12), r.I32(16), r.I32(20), {1.0 * r.I32(24), 1.0 * r.I32(28)},
                {1.0 * r.I32(32), 1.0 * r.I32(36)});
        break;
      }
      case kLineTo: dc_.LineTo({1.0 * r.I32(8), 1.0 * r.I32(12)}); break;
      case kSetArcDirection: dc_.SetArcDirection(static_cast<int>(r.U32(8))); break;
      case kSetMiterLimit: dc_.SetMiterLimit(r.U32(8)); break;
      case kBeginPath: dc_.BeginPath(); break;
      case kEndPath: dc_.EndPath(); break;
      case kCloseFigure: dc_.CloseFigure(); break;
      case kFillPath: dc_.FillPath(); break;
      case kStrokeAndFillPath: dc_.StrokeAndFillPath(); break;
      case kStrokePath: dc_.StrokePath(); break;
      case kWidenPath: dc_.WidenPath(); break;
      case kSelectClipPath: dc_.SelectClipPath(static_cast<int>(r.U32(8))); break;
      case kAbortPath: dc_.AbortPath(); break;
      case kFillRgn: {
        const LogBrush brush = RegionBrush(r.U32(28), true);
        dc_.FillRects(Region(r, 32, r.U32(24)), brush);
        break;
      }
      case kFrameRgn: {
        // Frames look only in the table: a stock brush's index frames with
        // the white solid brush.
        const LogBrush brush = RegionBrush(r.U32(28), false);
        dc_.FrameRects(Region(r, 40, r.U32(24)), brush, r.I32(32), r.I32(36));
        break;
      }
      case kInvertRgn: dc_.InvertRects(Region(r, 28, r.U32(24))); break;
      // Painting a region uses whatever brush is selected at this moment, while filling one names
      // its own brush.
      case kPaintRgn: dc_.FillRects(Region(r, 28, r.U32(24)), dc_.Brush()); break;
      case kExtSelectClipRgn: {
        const std::uint32_t size = r.U32(8);
        // A size of 0 gives an empty list, which with the copy mode removes the clipping. The
        // region data starts at 16, after the size and the mode.
        dc_.SelectClipRects(Region(r, 16, size), static_cast<int>(r.U32(12)));
        break;
      }
      case kBitBlt:
      case kStretchBlt:
      case kAlphaBlend:
      case kTransparentBlt: Blit(type, r); break;
      case kStretchDIBits:
      case kSetDIBitsToDevice: DibToDevice(type, r); break;
      case kExtTextOutA:
      case kExtTextOutW: Text(type, r); break;
      case kSmallTextOut: SmallText(r); break;
      case kGradientFill: Gradient(r); break;
      default: break;  // records without a visible effect here, and unknown ones
    }
  }

  // Borrowed, not owned: the context must outlive the player, and it keeps the resulting state
  // after playback.
  DeviceContext& dc_;
  ObjectTable objects_;
  LogFont font_;  // the last font made, for the code page of 8-bit text
};

}  // namespace

bool LooksLikeEmf(std::span<const std::uint8_t> data) {
  // The length test comes first because the signature sits at byte 40, within the fixed fields.
  if (data.size() < kEmfHeaderSize) return false;
  const RecordView r(data);
  return r.U32(0) == kHeader && r.U32(40) == kEmfSignature;
}

// Turns the raw header into an EmfHeader or throws. The returned byte count never exceeds the data
// passed in, which PlayEmf depends on when it cuts the data to that length.
EmfHeader ReadEmf(std::span<const std::uint8_t> data) {
  if (!LooksLikeEmf(data)) ThrowInvalidMetafile();
  const RecordView r(data);
  EmfHeader h;
  const std::uint32_t headerSize = r.U32(4);
  h.bytes = r.U32(48);
  // The header record must hold its fixed fields, and the metafile must be
  // as long as it says: a shorter file was cut off.
  if (headerSize < kEmfHeaderSize || h.bytes < headerSize || h.bytes > data.size()) ThrowInvalidMetafile();
  // Both rectangles are four 32-bit integers in the order left, top, right, bottom: the bounds at
  // 8 to 23, the frame at 24 to 39.
  for (int i = 0; i < 4; ++i) {
    h.bounds[i] = r.I32(8 + 4 * static_cast<std::uint64_t>(i));
    h.frame[i] = r.I32(24 + 4 * static_cast<std::uint64_t>(i));
  }
  h.handles = r.U16(56);
  h.devicePx[0] = r.I32(72);
  h.devicePx[1] = r.I32(76);
  h.deviceMm[0] = r.I32(80);
  h.deviceMm[1] = r.I32(84);
  // Every record must have room for its type and size and end within the
  // metafile; the chain stops at the end-of-file record.
  CheckRecordChain(data.first(h.bytes), 0, kEmfRecords);
  return h;
}

// Fills setup so that the picture's frame covers a destination of right by bottom pixels. It
// returns false when neither frame nor bounds has an area or the scale is not finite; setup may
// already be partly changed by then.
bool EmfSetup(const EmfHeader& h, double right, double bottom, DeviceSetup& setup) {
  // Pixels per millimetre of the reference device; a header without a
  // device size is taken as a 96 dpi screen.
  const bool known = h.devicePx[0] > 0 && h.devicePx[1] > 0 && h.deviceMm[0] > 0 && h.deviceMm[1] > 0;
  // A device 1600 pixels and 400 mm wide has 4 pixels per millimetre. Multiplying by 1.0 keeps the
  // division from being an integer one.
  setup.pxPerMmX = known ? 1.0 * h.devicePx[0] / h.deviceMm[0] : 96 / 25.4;
  setup.pxPerMmY = known ? 1.0 * h.devicePx[1] / h.deviceMm[1] : 96 / 25.4;
  // The frame, in reference device pixels, lands on the rectangle; an empty
  // frame falls back to the bounds.
  double l = h.frame[0] * setup.pxPerMmX / 100, t = h.frame[1] * setup.pxPerMmY / 100;
  // The frame is in hundredths of a millimetre, hence the division by 100: an edge at 5000 is 50
  // mm, or 200 pixels at 4 pixels per millimetre.
  double r = h.frame[2] * setup.pxPerMmX / 100, b = h.frame[3] * setup.pxPerMmY / 100;
  // If either axis is empty, all four edges are replaced. The bounds are already in device pixels
  // and need no scaling.
  if (r == l || b == t) {
    l = h.bounds[0];
    t = h.bounds[1];
    r = h.bounds[2];
    b = h.bounds[3];
  }
  if (r == l || b == t) return false;
  const double sx = right / (r - l), sy = bottom / (b - t);
  // The translation brings the frame's left top corner to the origin. With l = 100, r = 300 and
  // right = 400, sx is 2 and the shift is -200, so 100 maps to 0 and 300 to 400.
  setup.toDestination = {sx, 0, 0, sy, -l * sx, -t * sy};
  return setup.toDestination.Finite();
}

// The header must be the one ReadEmf returned for this same data, since first() requires a length
// within the span. Bytes after that length are not played.
void PlayEmf(std::span<const std::uint8_t> data, const EmfHeader& header, DeviceContext& dc) {
  EmfPlayer player(header, dc);
  player.Play(data.first(header.bytes));
}

}  // namespace velmora::metafile
