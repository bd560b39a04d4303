#include "tests/equivalence/fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace velmora::equivalence {

namespace {

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return h;
}

std::uint8_t Clamp(long v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

int ChannelsOf(int colorType) { return colorType == 6 ? 4 : colorType == 2 ? 3 : colorType == 4 ? 2 : 1; }

int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

void PutBe32(Bytes& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

}  // namespace

Samples PhotoLike(int w, int h) {
  Samples s{w, h, 6, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int grain = static_cast<int>(Hash(x, y, 5) % 25) - 12;
      const long dx = x - w / 2, dy = y - h / 2;
      const long r2 = dx * dx + dy * dy, edge = std::min(w, h) / 2;
      long a = r2 < (edge - 4) * (edge - 4) ? 255 : r2 < edge * edge ? 128 + grain : 0;  // soft rim
      if ((x - w / 3) * (x - w / 3) + (y - h / 3) * (y - h / 3) < (edge / 3) * (edge / 3)) a /= 2;
      if ((x - 3 * w / 4) * (x - 3 * w / 4) + (y - 3 * h / 4) * (y - 3 * h / 4) < 16) a = 0;  // hole
      s.data.insert(s.data.end(), {Clamp(x * 200L / w + grain + 20), Clamp(y * 180L / h + 40 + grain),
                                   Clamp(255 - (x + y) * 80L / (w + h) + grain), Clamp(a)});
    }
  }
  return s;
}

Samples LogoLike(int w, int h) {
  Samples s{w, h, 6, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const long dx = x - w / 2, dy = y - h / 2, r = std::min(w, h) * 2 / 5;
      Bytes p = {0, 0, 0, 0};
      if (dx * dx + dy * dy < r * r) p = {30, 90, 200, 255};
      if (x > w / 3 && x < w / 2 && y > h / 3 && y < 2 * h / 3) p = {250, 180, 20, 255};
      if (y > 5 * h / 6 && y < 9 * h / 10) p = {220, 40, 60, 255};
      s.data.insert(s.data.end(), p.begin(), p.end());
    }
  }
  return s;
}

Samples PaletteLike(int w, int h) {
  Samples s{w, h, 3, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const long dx = x - w / 2, dy = y - h / 2, d2 = dx * dx + dy * dy, r = std::min(w, h) / 2;
      int idx = d2 < r * r / 4 ? 8 + static_cast<int>((x * 8 / w) * 7 + y * 7 / h) % 56
                               : d2 < r * r ? static_cast<int>(d2 * 8 / (r * r)) : 0;
      if (idx >= 8 && Hash(x, y, 99) % 8 == 0) idx = idx == 63 ? 62 : idx + 1;
      s.data.push_back(static_cast<std::uint8_t>(idx));
    }
  }
  return s;
}

Bytes PaletteChunks() {
  Bytes plte, trns;
  for (int i = 0; i < 64; ++i)
    plte.insert(plte.end(), {static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(255 - i * 3),
                             static_cast<std::uint8_t>((i * 37) & 255)});
  for (int i = 0; i < 8; ++i) trns.push_back(static_cast<std::uint8_t>(i * 32));
  Bytes out = test::Chunk("PLTE", plte);
  const Bytes t = test::Chunk("tRNS", trns);
  out.insert(out.end(), t.begin(), t.end());
  return out;
}

Samples GreyAlphaLike(int w, int h) {
  Samples s{w, h, 4, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.data.insert(s.data.end(), {Clamp(x * 255L / w + static_cast<long>(Hash(x, y, 7) % 9)), Clamp((x + y) * 3L)});
  return s;
}

Samples RgbLike(int w, int h) {
  Samples s{w, h, 2, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.data.insert(s.data.end(), {Clamp(x * 255L / w), Clamp(y * 255L / h), Clamp(static_cast<long>(Hash(x, y, 3) % 256))});
  return s;
}

Bytes FilteredRows(const Samples& s) {
  const int bpp = ChannelsOf(s.colorType);
  const std::size_t rowBytes = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(bpp);
  if (s.data.size() != rowBytes * static_cast<std::size_t>(s.height)) throw std::invalid_argument("sample count");
  const Bytes zero(rowBytes, 0);
  Bytes out;
  for (int y = 0; y < s.height; ++y) {
    const std::uint8_t* cur = s.data.data() + static_cast<std::size_t>(y) * rowBytes;
    const std::uint8_t* up = y > 0 ? cur - rowBytes : zero.data();
    const int type = y % 5;
    out.push_back(static_cast<std::uint8_t>(type));
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= static_cast<std::size_t>(bpp) ? cur[i - bpp] : 0;
      const int b = up[i];
      const int c = i >= static_cast<std::size_t>(bpp) ? up[i - bpp] : 0;
      const int predicted = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : Paeth(a, b, c);
      out.push_back(static_cast<std::uint8_t>(cur[i] - predicted));
    }
  }
  return out;
}

Bytes FilteredPng(const Samples& s, const std::vector<Bytes>& beforeIdat, std::size_t idatBytes) {
  const Bytes z = test::Compress(FilteredRows(s));
  std::vector<Bytes> chunks = {test::Ihdr(static_cast<std::uint32_t>(s.width), static_cast<std::uint32_t>(s.height), 8,
                                          s.colorType)};
  chunks.insert(chunks.end(), beforeIdat.begin(), beforeIdat.end());
  for (std::size_t at = 0; at < z.size(); at += idatBytes) {
    const std::size_t n = std::min(idatBytes, z.size() - at);
    chunks.push_back(test::Chunk("IDAT", std::span<const std::uint8_t>(z.data() + at, n)));
  }
  chunks.push_back(test::Chunk("IEND", {}));
  return test::PngFile(chunks);
}

Bytes ReferencePng(const TSurface& surface) {
  const std::size_t stride = surface.Stride();
  Bytes rows;
  for (int y = 0; y < surface.Height(); ++y) {
    const std::uint8_t* in = surface.Row(y);
    rows.push_back(1);
    for (std::size_t i = 0; i < stride; ++i) rows.push_back(static_cast<std::uint8_t>(in[i] - (i >= 3 ? in[i - 3] : 0)));
  }
  z_stream zs{};
  if (deflateInit2(&zs, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  Bytes z(deflateBound(&zs, static_cast<uLong>(rows.size())));
  zs.next_in = rows.data();
  zs.avail_in = static_cast<uInt>(rows.size());
  zs.next_out = z.data();
  zs.avail_out = static_cast<uInt>(z.size());
  const int ret = deflate(&zs, Z_FINISH);
  z.resize(zs.total_out);
  deflateEnd(&zs);
  if (ret != Z_STREAM_END) throw std::runtime_error("deflate");

  Bytes ihdr;
  PutBe32(ihdr, static_cast<std::uint32_t>(surface.Width()));
  PutBe32(ihdr, static_cast<std::uint32_t>(surface.Height()));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  std::vector<Bytes> chunks = {test::Chunk("IHDR", ihdr)};
  for (std::size_t at = 0; at < z.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, z.size() - at);
    chunks.push_back(test::Chunk("IDAT", std::span<const std::uint8_t>(z.data() + at, n)));
  }
  chunks.push_back(test::Chunk("IEND", {}));
  return test::PngFile(chunks);
}

}  // namespace velmora::equivalence
