#include "graphics/metafile/player.h"

#include <algorithm>

#include "graphics/core/errors.h"
#include "graphics/metafile/metafile.h"

namespace velmora::metafile {

void ThrowInvalidMetafile() { throw EInvalidGraphic(kMetafileNotValid); }

void CheckRecordChain(std::span<const std::uint8_t> data, std::size_t offset, const RecordFormat& format) {
  const auto any = [](std::uint32_t, const RecordView&) { return true; };
  if (WalkRecords(data, offset, format, any) == ChainEnd::Broken) ThrowInvalidMetafile();
}

void SelectInto(const GraphicsObject& object, DeviceContext& dc) {
  switch (object.kind) {
    case GraphicsObject::Kind::Pen: dc.SelectPen(object.pen); break;
    case GraphicsObject::Kind::Brush: dc.SelectBrush(object.brush); break;
    case GraphicsObject::Kind::Font: dc.SelectFont(object.font); break;
    default: break;
  }
}

GraphicsObject* ObjectTable::NewSlot() {
  for (; firstFree_ < slots_.size(); ++firstFree_)
    if (slots_[firstFree_].kind == GraphicsObject::Kind::Free) return &slots_[firstFree_];
  return nullptr;
}

void ObjectTable::Free(std::uint64_t index) {
  GraphicsObject* slot = At(index);
  if (!slot) return;
  *slot = GraphicsObject{};
  firstFree_ = std::min(firstFree_, static_cast<std::size_t>(index));
}

const GraphicsObject* ObjectTable::Select(std::uint64_t index, DeviceContext& dc) {
  const GraphicsObject* object = At(index);
  if (object) SelectInto(*object, dc);
  return object;
}

void ReadLogFont(const RecordView& r, std::uint64_t at, int intBytes, LogFont& f) {
  const auto field = [&](std::uint64_t i) -> int {
    return intBytes == 4 ? r.I32(at + 4 * i) : r.I16(at + 2 * i);
  };
  f.height = field(0);
  f.width = field(1);
  f.escapement = field(2);
  f.weight = field(4);
  const std::uint64_t flags = at + 5 * static_cast<std::uint64_t>(intBytes);
  f.italic = r.U8(flags) != 0;
  f.underline = r.U8(flags + 1) != 0;
  f.strikeout = r.U8(flags + 2) != 0;
  f.charset = r.U8(flags + 3);
  f.quality = r.U8(flags + 6);
}

int IndirectBrushStyle(std::uint32_t style) {
  return style == kBsNull || style == kBsHatched ? static_cast<int>(style) : kBsSolid;
}

int IndirectBrushHatch(std::uint32_t hatch) { return static_cast<int>(std::min<std::uint32_t>(hatch, 5)); }

}  // namespace velmora::metafile
