// Byte builders for small enhanced and placeable Windows metafiles, so that
// tests can state exactly which records a picture holds.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace velmora::test {

inline std::uint32_t FloatBits(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}
inline std::uint32_t ColourRef(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return r | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

// Record types and values of the enhanced metafile that the tests use.
namespace emr {
enum : std::uint32_t {
  PolyBezier = 2, Polygon = 3, Polyline = 4, PolyPolygon = 8, SetWindowExtEx = 9, SetWindowOrgEx = 10,
  SetViewportExtEx = 11, SetViewportOrgEx = 12, Eof = 14, SetMapMode = 17, SetBkMode = 18, SetPolyFillMode = 19,
  SetRop2 = 20, SetTextAlign = 22, SetTextColor = 24, SetBkColor = 25, MoveToEx = 27, ExcludeClipRect = 29,
  IntersectClipRect = 30, SaveDC = 33, RestoreDC = 34, SetWorldTransform = 35, ModifyWorldTransform = 36,
  SelectObject = 37, CreatePen = 38, CreateBrushIndirect = 39, DeleteObject = 40, Ellipse = 42, Rectangle = 43,
  RoundRect = 44, Arc = 45, Chord = 46, Pie = 47, LineTo = 54, BeginPath = 59, EndPath = 60, CloseFigure = 61,
  FillPath = 62, StrokeAndFillPath = 63, StrokePath = 64, SelectClipPath = 67, ExtSelectClipRgn = 75,
  BitBlt = 76, StretchDIBits = 81, ExtCreateFontIndirectW = 82, ExtTextOutW = 84, Polygon16 = 86,
  Polyline16 = 87, PolyBezierTo16 = 88, ExtCreatePen = 95, AlphaBlend = 114, GradientFill = 118,
};
inline constexpr std::uint32_t kStock = 0x80000000u;
enum : std::uint32_t { WhiteBrush = 0, BlackBrush = 4, NullBrush = 5, BlackPen = 7, NullPen = 8 };
}  // namespace emr

// An enhanced metafile of records added in order. The reference device is
// 1000 x 1000 pixels on 250 x 250 mm (4 pixels per mm, 25 hundredths of a
// mm per pixel); the frame covers device pixels 0 .. frameRight, 0 ..
// frameBottom, so a frame of 0 .. n - 1 draws 1:1 on an n x n surface.
class EmfBuilder {
 public:
  explicit EmfBuilder(int frameRight = 99, int frameBottom = 99, std::uint16_t handles = 16)
      : frameRight_(frameRight), frameBottom_(frameBottom), handles_(handles) {}

  EmfBuilder& Rec(std::uint32_t type, std::initializer_list<std::int64_t> words) {
    Bytes body;
    for (std::int64_t w : words) Put32(body, static_cast<std::uint32_t>(w));
    return Raw(type, body);
  }
  // A record with the given body (after type and size), padded to 4 bytes.
  EmfBuilder& Raw(std::uint32_t type, Bytes body) {
    while (body.size() % 4) body.push_back(0);
    Put32(records_, type);
    Put32(records_, static_cast<std::uint32_t>(body.size() + 8));
    records_.insert(records_.end(), body.begin(), body.end());
    ++count_;
    return *this;
  }

  EmfBuilder& Brush(std::uint32_t slot, std::uint32_t colour, std::uint32_t style = 0, std::uint32_t hatch = 0) {
    return Rec(emr::CreateBrushIndirect, {slot, style, colour, hatch}).Rec(emr::SelectObject, {slot});
  }
  EmfBuilder& Pen(std::uint32_t slot, std::uint32_t colour, std::int32_t width = 0, std::uint32_t style = 0) {
    return Rec(emr::CreatePen, {slot, style, width, 0, colour}).Rec(emr::SelectObject, {slot});
  }
  EmfBuilder& Stock(std::uint32_t id) { return Rec(emr::SelectObject, {emr::kStock | id}); }
  EmfBuilder& Rect(int l, int t, int r, int b) { return Rec(emr::Rectangle, {l, t, r, b}); }
  EmfBuilder& Points(std::uint32_t type, std::initializer_list<std::pair<int, int>> points) {
    Bytes body;
    for (int i = 0; i < 4; ++i) Put32(body, 0);
    Put32(body, static_cast<std::uint32_t>(points.size()));
    for (const auto& [x, y] : points) {
      Put32(body, static_cast<std::uint32_t>(x));
      Put32(body, static_cast<std::uint32_t>(y));
    }
    return Raw(type, body);
  }
  EmfBuilder& Xform(std::uint32_t type, float m11, float m12, float m21, float m22, float dx, float dy,
                    std::int64_t mode = -1) {
    Bytes body;
    for (float f : {m11, m12, m21, m22, dx, dy}) Put32(body, FloatBits(f));
    if (mode >= 0) Put32(body, static_cast<std::uint32_t>(mode));
    return Raw(type, body);
  }

  // A logical font in the slot, selected: height as the record gives it
  // (negative for the em height), face in ASCII.
  EmfBuilder& Font(std::uint32_t slot, std::int32_t height, const std::string& face, std::int32_t escapement = 0,
                   std::int32_t weight = 400) {
    Bytes body;
    Put32(body, slot);
    for (std::int32_t v : {height, 0, escapement, escapement, weight}) Put32(body, static_cast<std::uint32_t>(v));
    Put32(body, 0);  // italic, underline, strikeout, character set 0
    Put32(body, 0);  // precisions, quality, pitch
    for (std::size_t i = 0; i < 32; ++i) Put16(body, i < face.size() ? static_cast<std::uint8_t>(face[i]) : 0);
    return Raw(emr::ExtCreateFontIndirectW, body).Rec(emr::SelectObject, {slot});
  }
  // Text in UTF-16 at the reference point, with the options and rectangle
  // given and the font's own advances.
  EmfBuilder& Text(int x, int y, const std::u16string& text, std::uint32_t options = 0,
                   std::initializer_list<int> rect = {0, 0, -1, -1}) {
    Bytes body;
    for (int i = 0; i < 4; ++i) Put32(body, 0);
    Put32(body, 1);  // compatible graphics mode
    Put32(body, FloatBits(1));
    Put32(body, FloatBits(1));
    Put32(body, static_cast<std::uint32_t>(x));
    Put32(body, static_cast<std::uint32_t>(y));
    Put32(body, static_cast<std::uint32_t>(text.size()));
    Put32(body, 76);  // the string follows the fixed fields
    Put32(body, options);
    for (int v : rect) Put32(body, static_cast<std::uint32_t>(v));
    Put32(body, 0);  // no advances
    for (char16_t c : text) Put16(body, c);
    return Raw(emr::ExtTextOutW, body);
  }
  // StretchDIBits of a bitmap (its header with colour table, and its bits)
  // from its whole area to the destination rectangle.
  EmfBuilder& StretchDib(int x, int y, int w, int h, const Bytes& info, const Bytes& bits, int srcW, int srcH,
                         std::uint32_t rop = 0x00CC0020) {
    Bytes body;
    for (int i = 0; i < 4; ++i) Put32(body, 0);
    for (int v : {x, y, 0, 0, srcW, srcH}) Put32(body, static_cast<std::uint32_t>(v));
    Put32(body, 80);
    Put32(body, static_cast<std::uint32_t>(info.size()));
    Put32(body, static_cast<std::uint32_t>(80 + info.size()));
    Put32(body, static_cast<std::uint32_t>(bits.size()));
    Put32(body, 0);  // RGB colours
    Put32(body, rop);
    Put32(body, static_cast<std::uint32_t>(w));
    Put32(body, static_cast<std::uint32_t>(h));
    body.insert(body.end(), info.begin(), info.end());
    body.insert(body.end(), bits.begin(), bits.end());
    return Raw(emr::StretchDIBits, body);
  }

  Bytes Build() const {
    Bytes out;
    const std::uint32_t headerSize = 108;
    const std::uint32_t total = static_cast<std::uint32_t>(headerSize + records_.size() + 20);
    Put32(out, 1);
    Put32(out, headerSize);
    for (int v : {0, 0, frameRight_, frameBottom_}) Put32(out, static_cast<std::uint32_t>(v));     // bounds
    for (int v : {0, 0, frameRight_ * 25, frameBottom_ * 25}) Put32(out, static_cast<std::uint32_t>(v));  // frame
    Put32(out, 0x464D4520);
    Put32(out, 0x10000);
    Put32(out, total);
    Put32(out, count_ + 2);
    Put16(out, handles_);
    Put16(out, 0);
    Put32(out, 0);  // description
    Put32(out, 0);
    Put32(out, 0);  // palette entries
    Put32(out, 1000);
    Put32(out, 1000);  // device pixels
    Put32(out, 250);
    Put32(out, 250);  // device millimetres
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);  // pixel format, OpenGL
    Put32(out, 250000);
    Put32(out, 250000);  // micrometres
    out.insert(out.end(), records_.begin(), records_.end());
    for (std::uint32_t v : {14u, 20u, 0u, 16u, total}) Put32(out, v);  // EMR_EOF
    return out;
  }

 private:
  int frameRight_, frameBottom_;
  std::uint16_t handles_;
  Bytes records_;
  std::uint32_t count_ = 0;
};

// A 40-byte bitmap header for a width x height bitmap (height negative for
// top-down rows) at the bit count, followed by the colours of its table.
inline Bytes DibInfo(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                     std::initializer_list<std::uint32_t> table = {}) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(height));
  Put16(b, 1);
  Put16(b, bitCount);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(table.size()));
  Put32(b, 0);
  for (std::uint32_t bgr : table) Put32(b, bgr);
  return b;
}

// Record functions of the Windows metafile that the tests use.
namespace meta {
enum : std::uint16_t {
  SetBkMode = 0x0102, SetMapMode = 0x0103, SetPolyFillMode = 0x0106, SetWindowOrg = 0x020B, SetWindowExt = 0x020C,
  SelectObject = 0x012D, DeleteObject = 0x01F0, CreatePenIndirect = 0x02FA, CreateBrushIndirect = 0x02FC,
  Polygon = 0x0324, Rectangle = 0x041B, Ellipse = 0x0418, TextOut = 0x0521, CreateFontIndirect = 0x02FB,
  StretchDib = 0x0F43,
};
}  // namespace meta

// A placeable Windows metafile: the 22-byte header (bounding box, units per
// inch, checksum), the metafile header and the records given.
class WmfBuilder {
 public:
  WmfBuilder(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint16_t inch,
             std::uint16_t objects = 8)
      : box_{left, top, right, bottom}, inch_(inch), objects_(objects) {}

  // Parameters as 16-bit words, in the order they are stored.
  WmfBuilder& Rec(std::uint16_t function, std::initializer_list<std::int32_t> words) {
    Bytes params;
    for (std::int32_t w : words) Put16(params, static_cast<std::uint32_t>(w) & 0xFFFF);
    return Raw(function, params);
  }
  WmfBuilder& Raw(std::uint16_t function, Bytes params) {
    if (params.size() % 2) params.push_back(0);
    Put32(records_, static_cast<std::uint32_t>(3 + params.size() / 2));
    Put16(records_, function);
    records_.insert(records_.end(), params.begin(), params.end());
    return *this;
  }
  WmfBuilder& Brush(std::uint32_t colour) {
    return Rec(meta::CreateBrushIndirect, {0, static_cast<std::int32_t>(colour & 0xFFFF), static_cast<std::int32_t>(colour >> 16), 0});
  }

  Bytes Build(bool rightChecksum = true) const {
    Bytes out;
    Put32(out, 0x9AC6CDD7);
    Put16(out, 0);
    for (std::int16_t v : box_) Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, inch_);
    Put32(out, 0);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(out[i] | out[i + 1] << 8);
    Put16(out, rightChecksum ? sum : sum ^ 1);
    const std::uint32_t words = static_cast<std::uint32_t>(9 + records_.size() / 2 + 3);
    Put16(out, 1);  // memory metafile
    Put16(out, 9);
    Put16(out, 0x0300);
    Put32(out, words);
    Put16(out, objects_);
    Put32(out, 0);
    Put16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    Put32(out, 3);
    Put16(out, 0);  // META_EOF
    return out;
  }

 private:
  std::int16_t box_[4];
  std::uint16_t inch_;
  std::uint16_t objects_;
  Bytes records_;
};

}  // namespace velmora::test
