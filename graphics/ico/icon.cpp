#include "graphics/ico/icon.h"
#include "graphics/core/byte_order.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "graphics/core/checked.h"
#include "graphics/bmp/dib.h"
#include "graphics/core/errors.h"
#include "graphics/png/image.h"
#include "graphics/png/signature.h"

namespace velmora {

namespace {

// Reserved word, type (1 icon; 0 is accepted too), number of entries.
constexpr std::size_t kHeaderSize = 6;
// Width, height, colour count, reserved, planes, bit count, data size, data
// offset.
constexpr std::size_t kEntrySize = 16;
// Every entry is drawn at its own size: the one nearest this edge length is
// the standard large icon.
constexpr int kWantedSize = 32;

[[noreturn]] void Invalid() { throw EInvalidGraphic(kIconNotValid); }

// What the choice of entry looks at, read from the entry's own header (the
// directory's size and depth fields are often wrong or zero).
struct Candidate {
  std::span<const std::uint8_t> data;
  std::uint64_t width = 0, height = 0;
  int bitsPerPixel = 0;
};

Candidate Inspect(std::span<const std::uint8_t> entry) {
  Candidate c{entry};
  if (StartsWithPngSignature(entry)) {
    // Signature, then the IHDR chunk: length, type, width, height, depth,
    // colour type.
    if (entry.size() < 8 + 8 + 10) Invalid();
    if (!std::equal(entry.begin() + 12, entry.begin() + 16, "IHDR")) Invalid();
    c.width = ReadBe32(entry, 16);
    c.height = ReadBe32(entry, 20);
    const int depth = entry[24], colorType = entry[25];
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    c.bitsPerPixel = depth * channels;
  } else {
    const DibHeader h = ReadDibHeader(entry);
    c.width = static_cast<std::uint64_t>(h.width);
    c.height = static_cast<std::uint64_t>(h.height / 2);
    c.bitsPerPixel = h.bitCount;
  }
  if (c.width == 0 || c.height == 0) Invalid();
  // Beyond this no entry can load (the picture limits are far lower); the
  // cap keeps the size comparisons free of overflow.
  constexpr std::uint64_t kSizeCap = std::uint64_t{1} << 24;
  c.width = std::min(c.width, kSizeCap);
  c.height = std::min(c.height, kSizeCap);
  return c;
}

std::uint64_t Distance(const Candidate& c) {
  const auto away = [](std::uint64_t v) { return v > kWantedSize ? v - kWantedSize : kWantedSize - v; };
  return away(c.width) + away(c.height);
}

// True when a should be drawn rather than b.
bool Better(const Candidate& a, const Candidate& b) {
  const std::uint64_t da = Distance(a), db = Distance(b);
  if (da != db) return da < db;
  const std::uint64_t areaA = a.width * a.height, areaB = b.width * b.height;
  if (areaA != areaB) return areaA > areaB;
  return a.bitsPerPixel > b.bitsPerPixel;
}

RgbaImage DecodePngEntry(std::span<const std::uint8_t> entry) {
  TPngImage png;
  png.LoadFromBytes(entry);
  // Palette pictures take each entry's tRNS value and pictures with an alpha
  // channel their alpha; grey and true-colour pictures with a tRNS colour
  // are transparent exactly where they have that colour as held.
  return png.Pixels(TPngImage::KeyRule::MatchHeld);
}

// A packed bitmap entry: header, colour table, colour image of half the
// stored height, then the AND mask, both bottom-up.
RgbaImage DecodeBitmapEntry(std::span<const std::uint8_t> entry, std::vector<std::uint8_t>& invert) {
  DibHeader h = ReadDibHeader(entry);
  // The AND mask follows the colour image at a place only an uncompressed
  // image defines, and a top-down icon image does not exist.
  if (h.compression != kBiRgb && h.compression != kBiBitfields) Invalid();
  if (h.topDown) Invalid();
  h.height /= 2;
  const std::size_t bitsOffset = h.PackedBitsOffset();
  if (bitsOffset > entry.size()) Invalid();
  const std::span<const std::uint8_t> bits = entry.subspan(bitsOffset);

  RgbaImage image = DecodeDibBits(h, bits, Rgb32Alpha::Stored);
  const std::size_t colourBytes = DibRowBytes(h.width, h.bitCount) * static_cast<std::size_t>(h.height);

  // A 32-bit image with any alpha other than 0 is drawn by its alpha alone;
  // one whose alpha is 0 everywhere was written without alpha and, like every
  // image of fewer bits, is drawn through its mask.
  const bool alphaChannel = h.bitCount == 32 && (h.compression == kBiRgb || h.masks[3] != 0);
  if (alphaChannel) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
      if (image.pixels[i] != 0) return image;
  }

  const std::size_t maskStride = DibRowBytes(h.width, 1);
  const std::size_t maskNeed =
      maskStride * static_cast<std::size_t>(h.height - 1) + (static_cast<std::size_t>(h.width) + 7) / 8;
  if (colourBytes > bits.size() || bits.size() - colourBytes < maskNeed) Invalid();
  const std::uint8_t* mask = bits.data() + colourBytes;

  for (int row = 0; row < h.height; ++row) {
    const int y = h.height - 1 - row;
    const std::uint8_t* m = mask + static_cast<std::size_t>(row) * maskStride;
    for (int x = 0; x < h.width; ++x) {
      std::uint8_t* p = image.Pixel(x, y);
      if (((m[x / 8] >> (7 - x % 8)) & 1) == 0) {
        p[3] = 255;
        continue;
      }
      p[3] = 0;
      // Mask set: black leaves the screen as it is; any other colour is
      // XORed into it.
      if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
        if (invert.empty()) invert.assign(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height), 0);
        invert[static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width) + static_cast<std::size_t>(x)] = 1;
      }
    }
  }
  return image;
}

}  // namespace

void TIcon::LoadFromBytes(std::span<const std::uint8_t> data) {
  image_ = RgbaImage{};
  invert_.clear();
  if (data.size() < kHeaderSize) throw EReadError();
  if (ReadLe16(data, 2) > 1) Invalid();
  const std::size_t count = ReadLe16(data, 4);
  if (count == 0) Invalid();
  if ((data.size() - kHeaderSize) / kEntrySize < count) Invalid();

  try {
    std::optional<Candidate> chosen;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = kHeaderSize + i * kEntrySize;
      const std::uint64_t size = ReadLe32(data, at + 8), offset = ReadLe32(data, at + 12);
      const auto end = CheckedAdd(offset, size);
      if (size == 0 || !end || *end > data.size()) Invalid();
      const Candidate c = Inspect(data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
      if (!chosen || Better(c, *chosen)) chosen = c;
    }

    std::vector<std::uint8_t> invert;
    RgbaImage image =
        StartsWithPngSignature(chosen->data) ? DecodePngEntry(chosen->data) : DecodeBitmapEntry(chosen->data, invert);
    image_ = std::move(image);
    invert_ = std::move(invert);
  } catch (const EPictureTooLarge&) {
    throw;
  } catch (const EInvalidGraphic&) {
    // A damaged entry, whether bitmap or PNG, is a damaged icon.
    Invalid();
  }
}

void TIcon::StretchDraw(TSurface& surface) const {
  DrawBlendedAt(image_, surface, 0, 0);
  if (invert_.empty()) return;
  const int w = std::min(image_.width, surface.Width()), h = std::min(image_.height, surface.Height());
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = surface.Row(y);
    for (int x = 0; x < w; ++x, out += 3) {
      if (!invert_[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) + static_cast<std::size_t>(x)]) continue;
      const std::uint8_t* p = image_.Pixel(x, y);
      out[0] ^= p[0];
      out[1] ^= p[1];
      out[2] ^= p[2];
    }
  }
}

}  // namespace velmora
