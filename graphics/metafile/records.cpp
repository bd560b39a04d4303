#include "graphics/metafile/records.h"

#include <iconv.h>

#include <new>

#include "graphics/core/checked.h"
#include "graphics/bmp/dib.h"
#include "graphics/core/errors.h"

namespace velmora::metafile {

namespace {

std::optional<RgbaImage> Decode(const DibHeader& header, std::span<const std::uint8_t> bits, bool keepAlpha,
                                raster::WorkBudget& budget) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
  if (pixels == 0 || pixels > kMaxRecordBitmapPixels) return std::nullopt;
  // A run-length stream gives at most 255 pixels per 2 bytes; one that
  // claims far more pixels than its bytes can code would only skip, and is
  // left out rather than decoded into a large empty picture.
  const bool runLength = header.compression == kBiRle8 || header.compression == kBiRle4;
  if (runLength && pixels > kRunLengthBasePixels + kRunLengthPixelsPerByte * bits.size()) return std::nullopt;
  if (!budget.Spend(pixels)) return std::nullopt;
  try {
    RgbaImage image = DecodeDibBits(header, bits, keepAlpha ? Rgb32Alpha::Stored : Rgb32Alpha::Ignored);
    // Records copy an RLE picture's gaps in colour 0; the size check above
    // bounds the picture by its data.
    if (const std::optional<Rgb> gap = GapColour(header)) FillGaps(image, *gap);
    return image;
  } catch (const EInvalidGraphic&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// The code page of a logical font's character set, as iconv names it.
const char* CodePageOf(int charset) {
  switch (charset) {
    case 128: return "CP932";   // Shift-JIS
    case 129: return "CP949";   // Hangul
    case 130: return "JOHAB";
    case 134: return "CP936";   // GB2312
    case 136: return "CP950";   // Big5
    case 161: return "CP1253";  // Greek
    case 162: return "CP1254";  // Turkish
    case 163: return "CP1258";  // Vietnamese
    case 177: return "CP1255";  // Hebrew
    case 178: return "CP1256";  // Arabic
    case 186: return "CP1257";  // Baltic
    case 204: return "CP1251";  // Cyrillic
    case 222: return "CP874";   // Thai
    case 238: return "CP1250";  // Central European
    default: return "CP1252";   // Western, and the default character set
  }
}

}  // namespace

std::optional<RgbaImage> DecodeRecordBitmap(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                            bool keepAlpha, raster::WorkBudget& budget) {
  try {
    return Decode(ReadDibHeader(info), bits, keepAlpha, budget);
  } catch (const EInvalidGraphic&) {
    return std::nullopt;
  }
}

std::optional<RgbaImage> DecodePackedBitmap(std::span<const std::uint8_t> packed, raster::WorkBudget& budget) {
  try {
    const DibHeader header = ReadDibHeader(packed);
    const std::size_t offset = header.PackedBitsOffset();
    if (offset > packed.size()) return std::nullopt;
    return Decode(header, packed.subspan(offset), false, budget);
  } catch (const EInvalidGraphic&) {
    return std::nullopt;
  }
}

std::u32string DecodeUtf16(std::span<const std::uint8_t> bytes, bool stopAtNul) {
  std::u32string out;
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = static_cast<char32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (u == 0 && stopAtNul) break;
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const char32_t v = static_cast<char32_t>(bytes[2 * i + 2] | bytes[2 * i + 3] << 8);
      if (v >= 0xDC00 && v < 0xE000) {
        out.push_back(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    out.push_back(u >= 0xD800 && u < 0xE000 ? U'\uFFFD' : u);
  }
  return out;
}

std::u32string DecodeAnsiText(std::span<const std::uint8_t> bytes, int charset) {
  std::u32string out;
  if (bytes.empty()) return out;
  if (charset == 2) {
    // Symbol fonts map their codes into the private-use area; those faces
    // are seldom installed, so the codes are shown as Latin-1 characters.
    for (std::uint8_t b : bytes) out.push_back(b);
    return out;
  }
  iconv_t cd = iconv_open("UTF-32LE", CodePageOf(charset));
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (std::uint8_t b : bytes) out.push_back(b);
    return out;
  }
  std::string input(bytes.begin(), bytes.end());
  std::string output(input.size() * 4 + 4, '\0');
  char* in = input.data();
  char* to = output.data();
  std::size_t inLeft = input.size(), outLeft = output.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1)) break;
    // An undefined or cut-off byte sequence: show a replacement character
    // and go on after the byte.
    if (outLeft < 4) break;
    for (const char b : {'\xFD', '\xFF', '\0', '\0'}) *to++ = b;  // U+FFFD, little-endian
    outLeft -= 4;
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  const std::size_t produced = (output.size() - outLeft) / 4;
  for (std::size_t i = 0; i < produced; ++i) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(output.data() + 4 * i);
    out.push_back(static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24));
  }
  return out;
}

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace velmora::metafile
