// Small builders of damaged and hostile files for the hardening tests: just
// enough of each format to reach the check under test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora::hardening {

using Bytes = std::vector<std::uint8_t>;

void Le16(Bytes& b, std::uint32_t v);
void Le32(Bytes& b, std::uint32_t v);
void Be32(Bytes& b, std::uint32_t v);

// A bitmap file: file header, 40-byte info header, colour table, pixels.
Bytes Bmp(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t compression, const Bytes& palette,
          const Bytes& bits);

// A 40-byte bitmap info header.
Bytes DibInfo(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t compression = 0);

// An icon file with one entry holding the bytes given.
Bytes Ico(const Bytes& entry);

// A classic little-endian TIFF: one 8-bit grey strip of the bytes given.
Bytes Tiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression, const Bytes& strip);

// A PNG whose one IDAT chunk holds a zlib stream of the rows given followed
// by `extraZeros` zero bytes, made without holding them in memory.
Bytes PngWithStream(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace,
                    const Bytes& rows, std::uint64_t extraZeros);

// A file with 16-bit big-endian width and height patched into the marker
// segment (JPEG start of frame) or little-endian into the two places of a
// GIF (logical screen and first image).
Bytes JpegWithSize(Bytes jpeg, std::uint16_t width, std::uint16_t height);
Bytes GifWithSize(Bytes gif, std::uint16_t width, std::uint16_t height);

// An enhanced metafile: header record (frame and bounds given), the records
// added, an end-of-file record.
class Emf {
 public:
  explicit Emf(std::int32_t left = 0, std::int32_t top = 0, std::int32_t right = 1000, std::int32_t bottom = 1000);
  // A record of a type with 32-bit parameters.
  Emf& Add(std::uint32_t type, std::initializer_list<std::uint32_t> params);
  Emf& AddRaw(std::uint32_t type, const Bytes& payload);
  // Overrides of header fields: record count, handle count.
  Emf& Counts(std::uint32_t records, std::uint16_t handles);
  Bytes Build() const;

 private:
  std::int32_t frame_[4];
  std::uint32_t records_ = 0;
  std::uint16_t handles_ = 8;
  bool countsSet_ = false;
  Bytes body_;
  std::uint32_t count_ = 0;
};

// A placeable Windows metafile: 22-byte header with its checksum, the
// metafile header, the records added, an end record.
class Wmf {
 public:
  Wmf(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint16_t inch);
  // A record of a function with 16-bit parameters, in file order.
  Wmf& Add(std::uint16_t function, std::initializer_list<std::uint16_t> params);
  Wmf& AddRaw(std::uint16_t function, const Bytes& payload);
  Bytes Build() const;

 private:
  std::int16_t box_[4];
  std::uint16_t inch_;
  Bytes body_;
  std::uint32_t largest_ = 3;
};

// Lower 32 bits of a float's representation, for metafile transforms.
std::uint32_t FloatBits(float f);

}  // namespace velmora::hardening
