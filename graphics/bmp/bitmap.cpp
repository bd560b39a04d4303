#include "graphics/bmp/bitmap.h"

#include <utility>

#include "graphics/bmp/dib.h"
#include "graphics/core/errors.h"

namespace velmora {

namespace {

// "BM", then the file size, two reserved words and the offset of the pixel
// array from the start of the file.
constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> data) {
  image_ = RgbaImage{};
  gapColour_.reset();
  if (data.empty()) return;
  if (data.size() < kFileHeaderSize) throw EReadError();
  if (!StartsAsBitmapFile(data)) throw EInvalidGraphic(kBitmapNotValid);
  const std::uint32_t offBits = static_cast<std::uint32_t>(data[10]) | (static_cast<std::uint32_t>(data[11]) << 8) |
                                (static_cast<std::uint32_t>(data[12]) << 16) |
                                (static_cast<std::uint32_t>(data[13]) << 24);
  // The stored file size is not checked: writers often get it wrong, and
  // the pixel offset and the data present are what matter.
  if (offBits < kFileHeaderSize || offBits > data.size()) throw EInvalidGraphic(kBitmapNotValid);
  // The colour table is whatever lies between the header and the pixels, up
  // to the count the header declares.
  const DibHeader header = ReadDibHeader(data.subspan(kFileHeaderSize, offBits - kFileHeaderSize));
  image_ = DecodeDibBits(header, data.subspan(offBits));
  gapColour_ = velmora::GapColour(header);
}

void TBitmap::StretchDraw(TSurface& surface) const {
  if (gapColour_) {
    DrawOpaqueStretched(image_, surface, *gapColour_);
  } else {
    DrawOpaqueStretched(image_, surface);
  }
}

RgbaImage TBitmap::TakePixels() {
  RgbaImage image = std::move(image_);
  image_ = RgbaImage{};
  gapColour_.reset();
  return image;
}

}  // namespace velmora
