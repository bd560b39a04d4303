/*
 * Assembles small image files in memory, byte by byte, and rewrites the declared size in existing
 * JPEG and GIF data. Sizes, offsets and checksums are computed from what is really emitted, while
 * dimensions, bit depths and payloads are written as the caller gives them, without checking that
 * they agree. The metafile classes collect records in a body first; Build then wraps that body in
 * a header and an end record, since the header needs totals known only after the last Add. The
 * append helpers for fixed-width integers carry most of the writing.
 */
#include "tests/hardening/builders.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace velmora::hardening {

// Keeps only the low 16 bits of v, so wider values are cut without an error.
void Le16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}
void Be32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// A negative width or height is stored as its two's complement bits; a negative height is how a
// bitmap declares top-down rows.
Bytes DibInfo(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t compression) {
  Bytes b;
  Le32(b, 40);
  Le32(b, static_cast<std::uint32_t>(width));
  Le32(b, static_cast<std::uint32_t>(height));
  Le16(b, 1);
  Le16(b, static_cast<std::uint32_t>(bitCount));
  Le32(b, compression);
  for (int i = 0; i < 5; ++i) Le32(b, 0);  // image size, resolution, colours used and important
  return b;
}

Bytes Bmp(std::int32_t width, std::int32_t height, int bitCount, std::uint32_t compression, const Bytes& palette,
          const Bytes& bits) {
  const Bytes info = DibInfo(width, height, bitCount, compression);
  // Pixels start after the 14-byte file header, the info header and the palette: with 256
  // four-byte colours that is 14 + 40 + 1024 = 1078.
  const std::uint32_t offBits = static_cast<std::uint32_t>(14 + info.size() + palette.size());
  Bytes b = {'B', 'M'};
  Le32(b, static_cast<std::uint32_t>(offBits + bits.size()));
  Le32(b, 0);
  Le32(b, offBits);
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

Bytes Ico(const Bytes& entry) {
  Bytes b;
  Le16(b, 0);
  Le16(b, 1);
  Le16(b, 1);
  b.insert(b.end(), {0, 0, 0, 0});  // width, height (0: 256), colours, reserved
  Le16(b, 1);
  Le16(b, 32);
  Le32(b, static_cast<std::uint32_t>(entry.size()));
  // The image data follows the 6-byte file header and the single 16-byte directory entry, hence
  // offset 22.
  Le32(b, 22);
  b.insert(b.end(), entry.begin(), entry.end());
  return b;
}

Bytes Tiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression, const Bytes& strip) {
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  constexpr std::uint16_t kShort = 3, kLong = 4;
  // TIFF wants directory entries in ascending tag order. Tag 273, the strip offset, holds 0 here
  // and is filled in while writing, because it depends on the number of entries.
  const std::vector<Entry> entries = {
      {256, kLong, width},  {257, kLong, height}, {258, kShort, 8}, {259, kShort, compression},
      {262, kShort, 1},     {273, kLong, 0},      {277, kShort, 1}, {278, kLong, height},
      {279, kLong, static_cast<std::uint32_t>(strip.size())}};
  Bytes b = {'I', 'I'};
  Le16(b, 42);
  Le32(b, 8);
  // Byte order header, entry count, 12 bytes per entry and the next-directory offset come first: 8
  // + 2 + 12 * 9 + 4 = 122.
  const std::uint32_t stripAt = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
  Le16(b, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    Le16(b, e.tag);
    Le16(b, e.type);
    Le32(b, 1);
    const std::uint32_t value = e.tag == 273 ? stripAt : e.value;
    // A short value sits in the first two bytes of the 4-byte value field, so two zero bytes pad
    // it to keep entries at 12 bytes.
    if (e.type == kShort) {
      Le16(b, value);
      Le16(b, 0);
    } else {
      Le32(b, value);
    }
  }
  Le32(b, 0);
  b.insert(b.end(), strip.begin(), strip.end());
  return b;
}

Bytes PngWithStream(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace,
                    const Bytes& rows, std::uint64_t extraZeros) {
  z_stream zs{};
  if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  Bytes stream, out(1 << 16);
  const Bytes zeros(1 << 16, 0);
  // Feeds one input block to zlib and drains the output. A completely filled output buffer may
  // mean more is waiting, so deflate runs again until it leaves room.
  auto pump = [&](const std::uint8_t* data, std::size_t size, int flush) {
    zs.next_in = const_cast<std::uint8_t*>(data);
    zs.avail_in = static_cast<uInt>(size);
    do {
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      deflate(&zs, flush);
      stream.insert(stream.end(), out.data(), out.data() + (out.size() - zs.avail_out));
    } while (zs.avail_out == 0);
  };
  pump(rows.data(), rows.size(), Z_NO_FLUSH);
  // The same zero block is compressed repeatedly, so only the compressed result grows: 100000
  // zeros go in as 65536 and then 34464.
  for (std::uint64_t left = extraZeros; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    pump(zeros.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&zs);
  return test::PngFile({test::Ihdr(width, height, depth, colorType, interlace), test::Chunk("IDAT", stream),
                        test::Chunk("IEND", {})});
}

Bytes JpegWithSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  // Starts after the two-byte start-of-image marker and patches the first baseline (C0) or
  // progressive (C2) frame header found. The bound keeps the last patched byte, i + 8, inside the
  // data.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      // Marker, length, precision, then height and width.
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  throw std::runtime_error("no start of frame");
}

// Needs at least 11 bytes, since the logical screen size and the flags at offset 10 are accessed
// before any length check.
Bytes GifWithSize(Bytes gif, std::uint16_t width, std::uint16_t height) {
  auto put = [&](std::size_t at) {
    gif[at] = static_cast<std::uint8_t>(width);
    gif[at + 1] = static_cast<std::uint8_t>(width >> 8);
    gif[at + 2] = static_cast<std::uint8_t>(height);
    gif[at + 3] = static_cast<std::uint8_t>(height >> 8);
  };
  put(6);
  // The first image descriptor after the global colour table and extensions.
  std::size_t at = 13 + ((gif[10] & 0x80) ? 3u << ((gif[10] & 7) + 1) : 0u);
  while (at < gif.size() && gif[at] == 0x21) {  // extensions: label, then sub-blocks
    // Skips the introducer and label, then hops over sub-blocks by their length byte until the
    // zero-length terminator, which the final increment passes.
    at += 2;
    while (at < gif.size() && gif[at] != 0) at += gif[at] + 1u;
    ++at;
  }
  if (at + 9 > gif.size() || gif[at] != 0x2C) throw std::runtime_error("no image descriptor");
  // The descriptor's separator and its 16-bit left and top positions take five bytes before the
  // width.
  put(at + 5);
  return gif;
}

Emf::Emf(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    : frame_{left, top, right, bottom} {}

Emf& Emf::Add(std::uint32_t type, std::initializer_list<std::uint32_t> params) {
  Bytes payload;
  for (const std::uint32_t p : params) Le32(payload, p);
  return AddRaw(type, payload);
}

// The stored size includes the 8 bytes of type and size, so two 32-bit parameters give 16. The
// payload is not padded.
Emf& Emf::AddRaw(std::uint32_t type, const Bytes& payload) {
  Le32(body_, type);
  Le32(body_, static_cast<std::uint32_t>(8 + payload.size()));
  body_.insert(body_.end(), payload.begin(), payload.end());
  ++count_;
  return *this;
}

// The flag lets a record count of 0 be declared, which could not otherwise be told from no
// override. Only the header fields change, not the records written.
Emf& Emf::Counts(std::uint32_t records, std::uint16_t handles) {
  records_ = records;
  handles_ = handles;
  countsSet_ = true;
  return *this;
}

Bytes Emf::Build() const {
  constexpr std::uint32_t kHeaderSize = 88, kEofSize = 20;
  Bytes b;
  Le32(b, 1);
  Le32(b, kHeaderSize);
  for (const std::int32_t v : frame_) Le32(b, static_cast<std::uint32_t>(v));  // bounds
  for (const std::int32_t v : frame_) Le32(b, static_cast<std::uint32_t>(v));  // frame
  Le32(b, 0x464D4520);
  Le32(b, 0x10000);
  Le32(b, static_cast<std::uint32_t>(kHeaderSize + body_.size() + kEofSize));
  // Without an override the count includes the header and end-of-file records, which Add never
  // counts.
  Le32(b, countsSet_ ? records_ : count_ + 2);
  Le16(b, handles_);
  Le16(b, 0);
  for (int i = 0; i < 3; ++i) Le32(b, 0);  // description, palette
  Le32(b, 1920);
  Le32(b, 1080);
  Le32(b, 508);
  Le32(b, 286);
  b.insert(b.end(), body_.begin(), body_.end());
  Le32(b, 14);
  Le32(b, kEofSize);
  Le32(b, 0);
  Le32(b, 16);
  Le32(b, kEofSize);
  return b;
}

Wmf::Wmf(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint16_t inch)
    : box_{left, top, right, bottom}, inch_(inch) {}

Wmf& Wmf::Add(std::uint16_t function, std::initializer_list<std::uint16_t> params) {
  Bytes payload;
  for (const std::uint16_t p : params) Le16(payload, p);
  return AddRaw(function, payload);
}

Wmf& Wmf::AddRaw(std::uint16_t function, const Bytes& payload) {
  // Sizes are in 16-bit words, including three for the size and function. A 5-byte payload rounds
  // up to three words, giving 6, and the pad byte below makes the data match.
  const std::uint32_t words = static_cast<std::uint32_t>(3 + (payload.size() + 1) / 2);
  Le32(body_, words);
  Le16(body_, function);
  body_.insert(body_.end(), payload.begin(), payload.end());
  if (payload.size() % 2) body_.push_back(0);
  largest_ = std::max(largest_, words);
  return *this;
}

Bytes Wmf::Build() const {
  Bytes b;
  Le32(b, 0x9AC6CDD7);
  Le16(b, 0);
  for (const std::int16_t v : box_) Le16(b, static_cast<std::uint16_t>(v));
  Le16(b, inch_);
  Le32(b, 0);
  std::uint16_t sum = 0;
  // The placeable header's checksum is the XOR of its first ten words, so it must be taken before
  // anything else is appended.
  for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8));
  Le16(b, sum);
  // Counts the 9-word header, the body and the 3-word end record, but not the 22-byte placeable
  // header. Halving the body is exact because AddRaw pads odd payloads.
  const std::uint32_t words = static_cast<std::uint32_t>(9 + body_.size() / 2 + 3);
  Le16(b, 1);
  Le16(b, 9);
  Le16(b, 0x300);
  Le32(b, words);
  Le16(b, 8);  // objects
  Le32(b, largest_);
  Le16(b, 0);
  b.insert(b.end(), body_.begin(), body_.end());
  Le32(b, 3);
  Le16(b, 0);
  return b;
}

std::uint32_t FloatBits(float f) { return std::bit_cast<std::uint32_t>(f); }

}  // namespace velmora::hardening
