// Device-independent bitmaps (DIBs): the bitmap header, its colour masks and
// colour table, and the pixel array, as bitmap files, icon entries and
// metafile records carry them.
//
// Accepted headers, by size: 12 (core), 40 (info), 52 and 56 (info with RGB
// or RGBA masks), 108 (version 4) and 124 (version 5). Accepted pixel
// formats: 1, 2, 4 and 8 bits per pixel through the colour table, 16 and 32
// bits with the default layout or with bit-field masks, 24 bits, and the RLE8
// and RLE4 compressions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "graphics/core/rgba_image.h"

namespace velmora {

// The failure of a bitmap the reader rejects (EInvalidGraphic), in bitmap
// files and in the bitmaps of other kinds.
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";

// Compression codes of the bitmap header.
inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;
inline constexpr std::uint32_t kBiBitfields = 3;
inline constexpr std::uint32_t kBiAlphaBitfields = 6;

// A bitmap header as read and checked.
struct DibHeader {
  std::uint32_t headerSize = 0;
  int width = 0;
  int height = 0;          // number of rows, always >= 0
  bool topDown = false;    // the stored height was negative: first row on top
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  // Red, green, blue and alpha masks that 16- and 32-bit pixels are read
  // with: the header's or the info's masks for the bit-field compressions,
  // the default layout otherwise (alpha mask 0: no alpha).
  std::uint32_t masks[4] = {0, 0, 0, 0};
  // Colour table entries that the header declares (0 above 8 bits per
  // pixel unless the header names a count) and where the table starts in the
  // info; 3 bytes per entry after a core header, else 4.
  std::uint32_t declaredColours = 0;
  std::size_t tableOffset = 0;
  std::size_t entrySize = 4;
  // The entries of the table that the info holds (at most declaredColours,
  // at most 256), as red, green, blue.
  std::vector<Rgb> palette;

  // Bytes of the info up to the end of the declared colour table, where the
  // pixel array of a packed bitmap (an icon entry) starts.
  std::size_t PackedBitsOffset() const { return tableOffset + std::size_t{declaredColours} * entrySize; }
};

// How the fourth byte of a 32-bit pixel without bit-field masks is used.
enum class Rgb32Alpha {
  Ignored,  // every pixel opaque (bitmap files, metafile records)
  Stored,   // the byte is the pixel's alpha (icon entries)
};

// Reads and checks the header at the start of info, with its masks and the
// part of its colour table that info holds. Throws EInvalidGraphic("Bitmap
// image is not valid") on a header it rejects.
DibHeader ReadDibHeader(std::span<const std::uint8_t> info);

// Bytes of one stored row of a width-pixel row at bitCount bits per pixel,
// padded to 4 bytes; throws EInvalidGraphic when it does not fit.
std::size_t DibRowBytes(int width, int bitCount);

// Decodes the pixel array bits of a header into straight-alpha RGBA, rows top
// to bottom. Pixels are opaque unless the format carries alpha. A palette
// index without a colour table entry gives opaque black. Pixels an RLE
// stream leaves unwritten (skipped by a delta, end of line or end of bitmap,
// or after the data ends) are its gaps: transparent black, which takes no
// memory. A kind that blends shows what lies beneath them; one that draws
// opaque shows the gap colour there (GapColour, FillGaps). Uncompressed data
// shorter than the rows need is rejected.
RgbaImage DecodeDibBits(const DibHeader& header, std::span<const std::uint8_t> bits,
                        Rgb32Alpha rgb32Alpha = Rgb32Alpha::Ignored);

// ReadDibHeader and DecodeDibBits in one: info starts with the bitmap header
// followed by its masks and colour table, bits is the pixel array. Throws
// EInvalidGraphic("Bitmap image is not valid") on anything it rejects, and
// EPictureTooLarge when the picture is above the picture limits.
RgbaImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);

// The colour the gaps of an RLE picture show when it is drawn opaque: colour
// table entry 0. Nothing for an uncompressed picture, which has no gaps.
std::optional<Rgb> GapColour(const DibHeader& header);

}  // namespace velmora
