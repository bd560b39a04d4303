#include "graphics/bmp/dib.h"
#include "graphics/core/byte_order.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"

namespace velmora {

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(kBitmapNotValid); }

bool IsHeaderSize(std::uint32_t size) {
  // The header versions in use. The 16- and 64-byte OS/2 2.x headers are not
  // read: their fields after the first 40 bytes mean other things (Huffman
  // and RLE24 compression, halftoning) that no current writer produces.
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A mask must be one run of set bits within the pixel, and the masks of one
// header must not share bits: anything else has no sensible reading.
void CheckMasks(const std::uint32_t (&masks)[4], int bitCount) {
  const std::uint64_t pixelBits = (std::uint64_t{1} << bitCount) - 1;
  std::uint32_t seen = 0;
  for (const std::uint32_t m : masks) {
    if (m == 0) continue;
    if (m > pixelBits) Invalid();
    const std::uint32_t run = m >> std::countr_zero(m);
    if ((run & (run + 1)) != 0) Invalid();
    if ((seen & m) != 0) Invalid();
    seen |= m;
  }
}

// One channel of a bit-field pixel: where it sits and how it widens to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;  // largest value of the field; 0 for an absent field

  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  // The field's value scaled to 0..255, rounded to nearest.
  std::uint8_t Get(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    if (max == 255) return static_cast<std::uint8_t>(v);
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

void Put(std::uint8_t* out, Rgb c, std::uint8_t a) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = a;
}

// A palette index's colour; an index without a table entry is black.
Rgb PaletteColour(const std::vector<Rgb>& palette, unsigned index) {
  return index < palette.size() ? palette[index] : Rgb{0, 0, 0};
}

void DecodeRow(const DibHeader& h, const std::uint8_t* src, std::uint8_t* out, Rgb32Alpha rgb32Alpha) {
  const int w = h.width;
  switch (h.bitCount) {
    case 1:
    case 2:
    case 4:
    case 8: {
      const int bpp = h.bitCount;
      const unsigned indexMask = (1u << bpp) - 1;
      for (int x = 0; x < w; ++x, out += 4) {
        const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
        const unsigned shift = 8 - bpp - static_cast<unsigned>(bit % 8);
        const unsigned index = (src[bit / 8] >> shift) & indexMask;
        Put(out, PaletteColour(h.palette, index), 255);
      }
      break;
    }
    case 24:
      for (int x = 0; x < w; ++x, out += 4, src += 3) Put(out, Rgb{src[2], src[1], src[0]}, 255);
      break;
    case 16:
    case 32: {
      const Channel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
      const bool storedAlpha =
          h.bitCount == 32 && h.compression == kBiRgb && rgb32Alpha == Rgb32Alpha::Stored;
      for (int x = 0; x < w; ++x, out += 4) {
        std::uint32_t px;
        if (h.bitCount == 16) {
          px = static_cast<std::uint32_t>(src[0] | (src[1] << 8));
          src += 2;
        } else {
          px = static_cast<std::uint32_t>(src[0]) | (static_cast<std::uint32_t>(src[1]) << 8) |
               (static_cast<std::uint32_t>(src[2]) << 16) | (static_cast<std::uint32_t>(src[3]) << 24);
          src += 4;
        }
        const std::uint8_t alpha = storedAlpha ? static_cast<std::uint8_t>(px >> 24) : a.max ? a.Get(px) : 255;
        Put(out, Rgb{r.Get(px), g.Get(px), b.Get(px)}, alpha);
      }
      break;
    }
    default:
      Invalid();
  }
}

RgbaImage DecodeUncompressed(const DibHeader& h, std::span<const std::uint8_t> bits, Rgb32Alpha rgb32Alpha) {
  const std::size_t stride = DibRowBytes(h.width, h.bitCount);
  if (h.width > 0 && h.height > 0) {
    // Every row must be present; only the padding after the last stored row
    // may be missing (some writers leave it out).
    const std::size_t lastRow = (static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.bitCount) + 7) / 8;
    const auto before = CheckedMul(stride, static_cast<std::uint64_t>(h.height - 1));
    const auto need = before ? CheckedAdd(*before, lastRow) : std::nullopt;
    if (!need || *need > bits.size()) Invalid();
  }
  RgbaImage image = RgbaImage::Allocate(h.width, h.height);
  // A picture without pixels has nothing to decode; its rows are not walked
  // one by one (a width of 0 allows a height of 2^31 - 1).
  if (image.pixels.empty()) return image;
  for (int row = 0; row < h.height; ++row) {
    const int y = h.topDown ? row : h.height - 1 - row;
    DecodeRow(h, bits.data() + static_cast<std::size_t>(row) * stride, image.Pixel(0, y), rgb32Alpha);
  }
  return image;
}

// RLE8 and RLE4. Positions run from the bottom row up (compressed bitmaps are
// always stored bottom-up). Pixels past the end of a row are dropped, never
// wrapped; the stream ends at end-of-bitmap, at the end of the data, or when
// it moves above the top row.
// The pixels the stream leaves unwritten stay transparent black as allocated,
// so they take no memory: a few bytes may declare the largest legal picture
// and paint one row.
RgbaImage DecodeRle(const DibHeader& h, std::span<const std::uint8_t> bits) {
  RgbaImage image = RgbaImage::Allocate(h.width, h.height);

  const bool rle4 = h.compression == kBiRle4;
  const std::int64_t w = h.width, height = h.height;
  std::int64_t x = 0, y = 0;
  auto put = [&](unsigned index) {
    if (x < w && y < height)
      Put(image.Pixel(static_cast<int>(x), static_cast<int>(height - 1 - y)), PaletteColour(h.palette, index), 255);
    x = std::min(x + 1, w);
  };

  const std::size_t n = bits.size();
  std::size_t p = 0;
  while (y < height && p + 2 <= n) {
    const unsigned count = bits[p], value = bits[p + 1];
    p += 2;
    if (count > 0) {
      // An encoded run: count pixels of one index (RLE4: two alternating).
      for (unsigned i = 0; i < count && x < w; ++i) put(rle4 ? ((i & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta: move right and up
      if (p + 2 > n) break;
      x = std::min(x + bits[p], w);
      y += bits[p + 1];
      p += 2;
    } else {  // an absolute run of value pixels, padded to 16 bits
      const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
      const std::size_t available = std::min(bytes, n - p);
      for (unsigned i = 0; i < value; ++i) {
        const std::size_t at = rle4 ? i / 2 : i;
        if (at >= available) break;
        put(rle4 ? ((i & 1) ? bits[p + at] & 15 : bits[p + at] >> 4) : bits[p + at]);
      }
      p += std::min(bytes + (bytes & 1), n - p);
    }
  }
  return image;
}

}  // namespace

std::size_t DibRowBytes(int width, int bitCount) {
  const auto bitsPerRow = CheckedMul(static_cast<std::uint64_t>(std::max(width, 0)), static_cast<std::uint64_t>(bitCount));
  const auto padded = bitsPerRow ? CheckedAdd(*bitsPerRow, 31) : std::nullopt;
  if (!padded || *padded / 32 * 4 > std::numeric_limits<std::size_t>::max()) Invalid();
  return static_cast<std::size_t>(*padded / 32 * 4);
}

DibHeader ReadDibHeader(std::span<const std::uint8_t> info) {
  DibHeader h;
  if (info.size() < 4) Invalid();
  h.headerSize = ReadLe32(info, 0);
  if (!IsHeaderSize(h.headerSize) || info.size() < h.headerSize) Invalid();

  std::uint32_t colorsUsed = 0;
  if (h.headerSize == 12) {
    h.width = ReadLe16(info, 4);
    h.height = ReadLe16(info, 6);
    if (ReadLe16(info, 8) != 1) Invalid();
    h.bitCount = ReadLe16(info, 10);
    if (h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) Invalid();
    h.entrySize = 3;
  } else {
    const auto width = static_cast<std::int32_t>(ReadLe32(info, 4));
    const auto height = static_cast<std::int32_t>(ReadLe32(info, 8));
    if (width < 0) Invalid();
    // -2^31 has no positive counterpart; refuse it before negating.
    if (height == std::numeric_limits<std::int32_t>::min()) Invalid();
    h.width = width;
    h.topDown = height < 0;
    h.height = h.topDown ? -height : height;
    if (ReadLe16(info, 12) != 1) Invalid();
    h.bitCount = ReadLe16(info, 14);
    h.compression = ReadLe32(info, 16);
    colorsUsed = ReadLe32(info, 32);
    switch (h.bitCount) {
      case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
      default: Invalid();
    }
    switch (h.compression) {
      case kBiRgb: break;
      // Compressed bitmaps are bottom-up by definition.
      case kBiRle8: if (h.bitCount != 8 || h.topDown) Invalid(); break;
      case kBiRle4: if (h.bitCount != 4 || h.topDown) Invalid(); break;
      case kBiBitfields:
      case kBiAlphaBitfields: if (h.bitCount != 16 && h.bitCount != 32) Invalid(); break;
      default: Invalid();  // JPEG and PNG inside a bitmap, and unknown codes
    }
  }
  h.tableOffset = h.headerSize;

  if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
    const int count = h.compression == kBiAlphaBitfields ? 4 : 3;
    if (h.headerSize >= 52) {
      // The masks are part of the header; a 56-byte or later header also has
      // the alpha mask.
      for (int i = 0; i < 3; ++i) h.masks[i] = ReadLe32(info, 40 + 4 * static_cast<std::size_t>(i));
      if (h.headerSize >= 56) h.masks[3] = ReadLe32(info, 52);
    } else {
      if (info.size() - h.headerSize < 4 * static_cast<std::size_t>(count)) Invalid();
      for (int i = 0; i < count; ++i) h.masks[i] = ReadLe32(info, h.headerSize + 4 * static_cast<std::size_t>(i));
      h.tableOffset += 4 * static_cast<std::size_t>(count);
    }
    CheckMasks(h.masks, h.bitCount);
  } else if (h.bitCount == 16) {
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
  }

  if (h.bitCount <= 8) {
    // A table never has more entries than the indices can reach; a larger
    // count in the header is read as the full table.
    const std::uint32_t full = 1u << h.bitCount;
    h.declaredColours = colorsUsed == 0 ? full : std::min(colorsUsed, full);
    const std::size_t held = (info.size() - h.tableOffset) / h.entrySize;
    const std::size_t entries = std::min<std::size_t>(h.declaredColours, held);
    h.palette.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint8_t* e = info.data() + h.tableOffset + i * h.entrySize;
      h.palette.push_back(Rgb{e[2], e[1], e[0]});
    }
  } else {
    // Above 8 bits the table only helps palette screens; it is skipped.
    h.declaredColours = colorsUsed;
  }
  return h;
}

RgbaImage DecodeDibBits(const DibHeader& header, std::span<const std::uint8_t> bits, Rgb32Alpha rgb32Alpha) {
  if (header.compression == kBiRle8 || header.compression == kBiRle4) return DecodeRle(header, bits);
  return DecodeUncompressed(header, bits, rgb32Alpha);
}

RgbaImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits) {
  return DecodeDibBits(ReadDibHeader(info), bits);
}

std::optional<Rgb> GapColour(const DibHeader& header) {
  if (header.compression != kBiRle8 && header.compression != kBiRle4) return std::nullopt;
  return PaletteColour(header.palette, 0);
}

}  // namespace velmora
