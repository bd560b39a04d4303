#include "icons/packager/png_rgba_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "graphics/core/checked.h"
#include "graphics/core/errors.h"
#include "graphics/png/chunks.h"
#include "graphics/png/filters.h"
#include "graphics/png/writer.h"

namespace velmora {

namespace {

std::vector<std::uint8_t> FilteredRows(const RgbaImage& image) {
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(image.height) * (stride + 1));
  std::array<std::vector<std::uint8_t>, png::kFilterTypes> trial;
  for (auto& t : trial) t.resize(stride);
  std::uint8_t* out = rows.data();
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.Pixel(0, y);
    const std::uint8_t* prior = y > 0 ? image.Pixel(0, y - 1) : nullptr;
    int best = 0;
    std::uint64_t bestCost = UINT64_MAX;
    for (int t = 0; t < png::kFilterTypes; ++t) {
      png::FilterRow(t, row, prior, stride, png::Step<4>{}, trial[static_cast<std::size_t>(t)].data());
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
  std::vector<std::uint8_t> file;
  file.reserve(png::kHeadBytes + stream.size() + png::kChunkOverhead * (stream.size() / kMaxIdatBytes + 2));
  file.resize(png::kHeadBytes);
  png::PutHead(file.data(), image.width, image.height, 6);  // true colour with alpha
  for (std::size_t at = 0; at < stream.size(); at += kMaxIdatBytes)
    png::AppendChunk(file, "IDAT", std::span(stream).subspan(at, std::min(kMaxIdatBytes, stream.size() - at)));
  png::AppendChunk(file, "IEND", {});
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
