// Bounds-checked little-endian reading of one metafile record, and what the
// two players share: decoding the bitmaps that records carry and turning
// 8-bit text into characters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "graphics/metafile/raster/fill.h"
#include "graphics/core/checked.h"
#include "graphics/core/rgba_image.h"

namespace velmora::metafile {

// Thrown when a record is shorter than its fields need; the player skips
// that record.
struct RecordTooShort {};

class RecordView {
 public:
  explicit RecordView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Size() const { return bytes_.size(); }
  bool Has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  std::span<const std::uint8_t> Bytes(std::uint64_t offset, std::uint64_t length) const {
    if (!Has(offset, length)) throw RecordTooShort{};
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }
  std::uint8_t U8(std::uint64_t offset) const { return Bytes(offset, 1)[0]; }
  std::uint16_t U16(std::uint64_t offset) const {
    const auto b = Bytes(offset, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::int16_t I16(std::uint64_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::uint64_t offset) const {
    const auto b = Bytes(offset, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::int32_t I32(std::uint64_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  float F32(std::uint64_t offset) const {
    const std::uint32_t v = U32(offset);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The most points one record may draw. Each point takes about 90 bytes on
// its way from the record to the scanline edges; 2^21 points (16 MB of
// record, about 180 MB in flight) is far beyond any real drawing's single
// shape, and a record claiming more is left out.
inline constexpr std::uint64_t kMaxRecordPoints = std::uint64_t{1} << 21;

// The largest bitmap a record may carry, in pixels: 2^26 (8192 x 8192) is
// far more than an icon of at most a few thousand pixels can show, and keeps
// one decoded record image at 256 MiB. Larger bitmaps are not drawn, nor any
// larger than a picture may be (kMaxPicturePixels, smaller in the fuzz build).
inline constexpr std::uint64_t kMaxRecordBitmapPixels = std::min(std::uint64_t{1} << 26, kMaxPicturePixels);

// A run-length bitmap in a record may have at most 128 pixels per byte of
// its stream (what runs alone can reach), plus 65,536 for small pictures
// with skipped parts.
inline constexpr std::uint64_t kRunLengthPixelsPerByte = 128;
inline constexpr std::uint64_t kRunLengthBasePixels = 65536;

// Decodes a record's bitmap: info is the bitmap header with its masks and
// colour table, bits the pixel array. keepAlpha reads the fourth byte of
// 32-bit pixels as alpha (for alpha-blended records). Nothing when the
// bitmap is damaged, too large or beyond the work budget; a damaged bitmap
// is left out of the picture, never a failure of the whole playback.
std::optional<RgbaImage> DecodeRecordBitmap(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                            bool keepAlpha, raster::WorkBudget& budget);

// The same for a packed bitmap (header, colour table and pixels in one
// block), as 16-bit metafile records carry them.
std::optional<RgbaImage> DecodePackedBitmap(std::span<const std::uint8_t> packed, raster::WorkBudget& budget);

// Whether a bitmap's rows are stored bottom-up: always for the 12-byte core
// header, else when the header's height is positive.
inline bool StoredBottomUp(std::span<const std::uint8_t> info) {
  const RecordView r(info);
  if (!r.Has(0, 12)) return false;
  return r.U32(0) == 12 || r.I32(8) > 0;
}

// The top of a source rectangle that a record gives in the bitmap's own
// rows, as a row of the decoded image (whose rows run top to bottom): the
// record counts from the lower left corner of a bitmap stored bottom-up.
inline double SourceTop(bool countedFromBottom, int imageHeight, double ySrc, double srcHeight) {
  return countedFromBottom ? imageHeight - ySrc - srcHeight : ySrc;
}

// A colour as records give it: red in the low byte, then green and blue;
// the high byte (how a palette would pick it) is not used.
inline Rgb DecodeColourRef(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
}

// 8-bit text in the code page of a logical font's character set, as
// characters.
std::u32string DecodeAnsiText(std::span<const std::uint8_t> bytes, int charset);

// UTF-16LE text (unpaired surrogates become U+FFFD), up to a NUL if
// stopAtNul.
std::u32string DecodeUtf16(std::span<const std::uint8_t> bytes, bool stopAtNul);
std::string Utf8(const std::u32string& text);

}  // namespace velmora::metafile
