// Format recognition of TWICImage where the system has no imaging
// component: the formats it reads through the program's own readers (PNG,
// BMP, ICO) and through a decoder each (TIFF, JPEG and GIF have a file each).
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "graphics/bmp/bitmap.h"
#include "graphics/content/decoders.h"
#include "graphics/core/byte_order.h"
#include "graphics/core/errors.h"
#include "graphics/ico/icon.h"
#include "graphics/png/image.h"
#include "graphics/png/signature.h"

namespace velmora {

namespace {

using wic::Content;

using Bytes = std::span<const std::uint8_t>;

bool StartsWith(Bytes data, std::initializer_list<std::uint8_t> magic) {
  return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
}

bool IsTiff(Bytes data) {
  return StartsWith(data, {'I', 'I', 42, 0}) || StartsWith(data, {'M', 'M', 0, 42}) ||
         StartsWith(data, {'I', 'I', 43, 0}) || StartsWith(data, {'M', 'M', 0, 43});
}
bool IsJpeg(Bytes data) { return StartsWith(data, {0xFF, 0xD8, 0xFF}); }
bool IsGif(Bytes data) {
  return StartsWith(data, {'G', 'I', 'F', '8', '7', 'a'}) || StartsWith(data, {'G', 'I', 'F', '8', '9', 'a'});
}

// Runs one of the program's own readers on content it was not named for: any
// failure of the reader means the content cannot be decoded, except the size
// limit, which keeps its own failure.
template <typename Load>
void ReadEmbedded(Load load) {
  try {
    load();
  } catch (const EPictureTooLarge&) {
    throw;
  } catch (const Exception&) {
    wic::FailInvalidStream();
  }
}

RgbaImage FromPng(Bytes data) {
  TPngImage png;
  ReadEmbedded([&] { png.LoadFromBytes(data); });
  // Grey and true colour with a tRNS colour: that colour is transparent (a
  // tRNS value the bit depth cannot hold hides nothing). Palette pictures
  // take each entry's tRNS value, the rest their alpha (255 where the
  // picture has none).
  return png.Pixels(TPngImage::KeyRule::MatchValid);
}

// Whether a bitmap's header gives its pixels an alpha channel: 16 or 32 bits
// per pixel with bit-field masks that include a non-zero alpha mask. The
// alpha mask sits at file offset 66 both in V3-and-later headers (within the
// header) and after a 40-byte header with ALPHABITFIELDS (after the three
// colour masks).
bool BitmapDeclaresAlpha(Bytes data) {
  constexpr std::uint32_t kBitFields = 3, kAlphaBitFields = 6;
  if (data.size() < 70) return false;
  const std::uint32_t headerSize = ReadLe32(data, 14);
  const std::uint16_t bitCount = ReadLe16(data, 28);
  const std::uint32_t compression = ReadLe32(data, 30);
  if (bitCount != 16 && bitCount != 32) return false;
  const bool masks = compression == kAlphaBitFields || (compression == kBitFields && headerSize >= 56);
  return masks && ReadLe32(data, 66) != 0;
}


Content FromBitmap(Bytes data) {
  TBitmap bitmap;
  ReadEmbedded([&] { bitmap.LoadFromBytes(data); });
  if (BitmapDeclaresAlpha(data)) return {bitmap.TakePixels(), std::nullopt};
  // An RLE picture keeps its gaps transparent, so that a few bytes
  // declaring a large picture cost what they paint; every other pixel it has
  // is opaque. The rest of the bitmaps are made opaque here.
  if (const std::optional<Rgb> gap = bitmap.GapColour()) return {bitmap.TakePixels(), gap};
  return {Opaque(bitmap.TakePixels(), std::nullopt), std::nullopt};
}

// The imaging component's first icon frame is the first entry of the
// directory. It is cut out as an icon file of that one entry, which the icon
// reader then decodes with its own transparency.
RgbaImage FromIcon(Bytes data) {
  constexpr std::size_t kHeader = 6, kEntry = 16;
  if (data.size() < kHeader + kEntry) wic::FailInvalidStream();
  const std::uint32_t size = ReadLe32(data, kHeader + 8);
  const std::uint32_t offset = ReadLe32(data, kHeader + 12);
  if (offset > data.size() || size > data.size() - offset || size == 0) wic::FailInvalidStream();

  std::vector<std::uint8_t> single(kHeader + kEntry + size);
  std::memcpy(single.data(), data.data(), kHeader + kEntry);
  single[4] = 1, single[5] = 0;  // one entry
  const std::uint32_t newOffset = kHeader + kEntry;
  for (int i = 0; i < 4; ++i) single[kHeader + 12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(newOffset >> (8 * i));
  std::memcpy(single.data() + newOffset, data.data() + offset, size);

  TIcon icon;
  ReadEmbedded([&] { icon.LoadFromBytes(single); });
  return icon.Pixels();
}

// The formats recognised by the signature at the start of the content, and
// how each is read. PNG, bitmap and icon content is recognised by the test
// its own kind has (the one the registry of picture kinds lists for it) and
// read by that kind's reader. The list stays here rather than in the
// registry: the registry's library links this one (its content row is this
// kind), and each entry's reading is this kind's own (the first icon entry,
// the bitmap's alpha rule, the PNG key colour), which no other row shares.
struct Format {
  bool (*recognise)(Bytes data);
  Content (*decode)(Bytes data);
};

constexpr Format kFormats[] = {
    {IsTiff, [](Bytes data) { return Content(wic::DecodeTiff(data)); }},
    {StartsWithPngSignature, [](Bytes data) { return Content(FromPng(data)); }},
    {IsJpeg, [](Bytes data) { return Content(wic::DecodeJpeg(data)); }},
    {IsGif, [](Bytes data) { return Content(wic::DecodeGif(data)); }},
    {StartsAsBitmapFile, FromBitmap},
    {StartsAsIconFile, [](Bytes data) { return Content(FromIcon(data)); }},
};

}  // namespace

bool wic::RecognisesContent(Bytes data) {
  return std::any_of(std::begin(kFormats), std::end(kFormats),
                     [data](const Format& format) { return format.recognise(data); });
}

wic::Content wic::DecodeContent(Bytes data) {
  for (const Format& format : kFormats)
    if (format.recognise(data)) return format.decode(data);
  wic::FailInvalidStream();
}

}  // namespace velmora
