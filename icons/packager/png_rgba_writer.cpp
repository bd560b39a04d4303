#include "icons/packager/png_rgba_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "graphics/png/writer.h"

namespace velmora {

namespace {

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t length) {
  PutBe32(out, static_cast<std::uint32_t>(length));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (length > 0) out.insert(out.end(), data, data + length);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + typeAt, static_cast<uInt>(length + 4));
  PutBe32(out, static_cast<std::uint32_t>(crc));
}

std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// One row filtered with type t (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth);
// prior is the unfiltered row above, all zero for the first row.
void FilterRow(int t, const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, std::uint8_t* out) {
  constexpr std::size_t bpp = 4;
  for (std::size_t i = 0; i < length; ++i) {
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = prior[i];
    const int c = i >= bpp ? prior[i - bpp] : 0;
    int predicted = 0;
    switch (t) {
      case 1: predicted = a; break;
      case 2: predicted = b; break;
      case 3: predicted = (a + b) / 2; break;
      case 4: predicted = Paeth(a, b, c); break;
      default: break;
    }
    out[i] = static_cast<std::uint8_t>(row[i] - predicted);
  }
}

std::vector<std::uint8_t> FilteredRows(const RgbaImage& image) {
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(image.height) * (stride + 1));
  std::vector<std::uint8_t> zero(stride, 0);
  std::array<std::vector<std::uint8_t>, 5> trial;
  for (auto& t : trial) t.resize(stride);
  std::uint8_t* out = rows.data();
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.Pixel(0, y);
    const std::uint8_t* prior = y > 0 ? image.Pixel(0, y - 1) : zero.data();
    int best = 0;
    std::uint64_t bestCost = UINT64_MAX;
    for (int t = 0; t < 5; ++t) {
      FilterRow(t, row, prior, stride, trial[static_cast<std::size_t>(t)].data());
      std::uint64_t cost = 0;
      for (std::uint8_t v : trial[static_cast<std::size_t>(t)]) cost += v < 128 ? v : 256 - v;
      if (cost < bestCost) bestCost = cost, best = t;
    }
    *out++ = static_cast<std::uint8_t>(best);
    std::memcpy(out, trial[static_cast<std::size_t>(best)].data(), stride);
    out += stride;
  }
  return rows;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
  z_stream zs{};
  if (deflateInit2(&zs, kPngCompressionLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw EOutOfResources();
  std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(raw.size())));
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int ret = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (ret != Z_STREAM_END) throw EOutOfResources();
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePngWithAlpha(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("a PNG needs at least one pixel");
  // The filtered rows go to zlib in one call, whose length is a 32-bit count;
  // pictures are far below that (4 bytes per pixel within the picture limit
  // is 1 GiB), but the count is checked rather than truncated.
  const auto raw = CheckedMul(static_cast<std::uint64_t>(image.width) * 4 + 1, static_cast<std::uint64_t>(image.height));
  if (!raw || *raw > UINT32_MAX) throw EOutOfResources();
  const std::vector<std::uint8_t> stream = Deflate(FilteredRows(image));
  std::vector<std::uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
  file.reserve(stream.size() + 64 + 12 * (stream.size() / kMaxIdatBytes + 1));
  std::vector<std::uint8_t> ihdr;
  PutBe32(ihdr, static_cast<std::uint32_t>(image.width));
  PutBe32(ihdr, static_cast<std::uint32_t>(image.height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, true colour with alpha, no interlacing
  PutChunk(file, "IHDR", ihdr.data(), ihdr.size());
  for (std::size_t at = 0; at < stream.size(); at += kMaxIdatBytes)
    PutChunk(file, "IDAT", stream.data() + at, std::min(kMaxIdatBytes, stream.size() - at));
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}

bool IsOpaque(const RgbaImage& image) {
  for (std::size_t i = 3; i < image.pixels.size(); i += 4)
    if (image.pixels[i] != 255) return false;
  return true;
}

TSurface ToSurface(const RgbaImage& image) {
  TSurface surface(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.Pixel(0, y);
    std::uint8_t* out = surface.Row(y);
    for (int x = 0; x < image.width; ++x, in += 4, out += 3) std::memcpy(out, in, 3);
  }
  return surface;
}

std::vector<std::uint8_t> EncodeIconPng(const RgbaImage& image) {
  if (IsOpaque(image)) return EncodePng(ToSurface(image));
  return EncodePngWithAlpha(image);
}

}  // namespace velmora
