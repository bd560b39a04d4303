// TIFF strips and tiles whose stored bytes cannot fill them: refused before
// libtiff allocates the block, while blocks packed as tightly as their codec
// allows still load. The blocks are encoded by libtiff, then put into a file
// of our own where one of them can be cut short.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/core/errors.h"
#include "graphics/content/image.h"
#include "tests/support/test_support.h"
#include "tests/content/tiff_fixtures.h"
#include "tests/support/load_check.h"

namespace velmora {
namespace {

using test::Bytes;

struct Layout {
  std::uint32_t width = 1, height = 1;
  std::uint16_t samples = 1;  // 1 grey, 3 RGB; 8 bits each
  bool separate = false;      // one plane per sample
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint32_t rowsPerStrip = 0;  // 0: one strip per plane
  std::uint32_t tileSize = 0;      // 0: strips; else square tiles
};

// The stored blocks of an all-zero picture of this layout, as libtiff's
// encoder writes them, in file order.
std::vector<Bytes> EncodeZeros(const Layout& layout) {
  test::TempDir dir;
  const std::string path = dir.File("blocks.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) throw std::runtime_error("TIFFOpen for writing failed");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, layout.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, layout.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, layout.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
  if (layout.tileSize != 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, layout.tileSize);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, layout.tileSize);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip != 0 ? layout.rowsPerStrip : layout.height);
  }
  const bool tiled = layout.tileSize != 0;
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  Bytes zeros(static_cast<std::size_t>(tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif)), 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The last strip of a plane holds only the rows left.
    tmsize_t size = static_cast<tmsize_t>(zeros.size());
    if (!tiled) {
      const std::uint32_t perPlane = count / (layout.separate ? layout.samples : 1);
      const std::uint32_t rps = layout.rowsPerStrip != 0 ? layout.rowsPerStrip : layout.height;
      if (i % perPlane == perPlane - 1) size = TIFFVStripSize(tif, layout.height - (perPlane - 1) * rps);
    }
    const tmsize_t written = tiled ? TIFFWriteEncodedTile(tif, i, zeros.data(), size)
                                   : TIFFWriteEncodedStrip(tif, i, zeros.data(), size);
    if (written < 0) throw std::runtime_error("writing a block failed");
  }
  TIFFClose(tif);

  // "c": the stored strips as they are; libtiff would otherwise read one
  // large uncompressed strip as many small ones.
  tif = TIFFOpen(path.c_str(), "rc");
  if (!tif) throw std::runtime_error("TIFFOpen for reading failed");
  std::vector<Bytes> blocks;
  std::uint64_t* counts = nullptr;
  TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts);
  for (std::uint32_t i = 0; i < count; ++i) {
    Bytes raw(static_cast<std::size_t>(counts[i]));
    const tmsize_t got = tiled ? TIFFReadRawTile(tif, i, raw.data(), static_cast<tmsize_t>(raw.size()))
                               : TIFFReadRawStrip(tif, i, raw.data(), static_cast<tmsize_t>(raw.size()));
    if (got != static_cast<tmsize_t>(raw.size())) throw std::runtime_error("reading a block failed");
    blocks.push_back(std::move(raw));
  }
  TIFFClose(tif);
  return blocks;
}

// A classic little-endian TIFF of the layout holding the blocks given: header,
// directory, tag arrays, then the blocks one after the other, so the last
// block ends the file.
Bytes Assemble(const Layout& layout, const std::vector<Bytes>& blocks) {
  struct Entry {
    std::uint16_t tag, type;  // 3 SHORT, 4 LONG
    std::vector<std::uint32_t> values;
  };
  const bool tiled = layout.tileSize != 0;
  std::vector<std::uint32_t> offsets, counts;
  for (const Bytes& b : blocks) counts.push_back(static_cast<std::uint32_t>(b.size()));
  offsets.resize(blocks.size());  // filled in once the arrays are placed
  std::vector<Entry> entries = {
      {256, 4, {layout.width}},
      {257, 4, {layout.height}},
      {258, 3, std::vector<std::uint32_t>(layout.samples, 8)},
      {259, 3, {layout.compression}},
      {262, 3, {layout.samples == 1 ? 1u : 2u}},
  };
  if (!tiled) entries.push_back({273, 4, {}});
  entries.push_back({277, 3, {layout.samples}});
  if (!tiled) {
    entries.push_back({278, 4, {layout.rowsPerStrip != 0 ? layout.rowsPerStrip : layout.height}});
    entries.push_back({279, 4, counts});
  }
  entries.push_back({284, 3, {layout.separate ? 2u : 1u}});
  if (tiled) {
    entries.push_back({322, 4, {layout.tileSize}});
    entries.push_back({323, 4, {layout.tileSize}});
    entries.push_back({324, 4, {}});
    entries.push_back({325, 4, counts});
  }
  auto bytesOf = [](const Entry& e) { return (e.tag == 273 || e.tag == 324 ? 0 : e.values.size()) * (e.type == 3 ? 2 : 4); };
  // Arrays that do not fit in the entry go after the directory, offsets last.
  std::uint32_t at = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
  std::uint32_t offsetsAt = 0;
  for (Entry& e : entries) {
    if (e.tag == 273 || e.tag == 324) continue;
    if (bytesOf(e) > 4) at += static_cast<std::uint32_t>(bytesOf(e));
  }
  offsetsAt = at;
  if (blocks.size() > 1) at += static_cast<std::uint32_t>(4 * blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    offsets[i] = at;
    at += counts[i];
  }
  for (Entry& e : entries)
    if (e.tag == 273 || e.tag == 324) e.values = offsets;

  Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0}, arrays;
  auto put16 = [](Bytes& b, std::uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); };
  auto put32 = [&](Bytes& b, std::uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); };
  auto putValues = [&](Bytes& b, const Entry& e) {
    for (std::uint32_t v : e.values) e.type == 3 ? put16(b, v) : put32(b, v);
  };
  std::uint32_t next = static_cast<std::uint32_t>(8 + 2 + 12 * entries.size() + 4);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  Bytes offsetArray;
  for (const Entry& e : entries) {
    put16(out, e.tag), put16(out, e.type), put32(out, static_cast<std::uint32_t>(e.values.size()));
    const std::size_t size = e.values.size() * (e.type == 3 ? 2 : 4);
    if (size <= 4) {
      Bytes inline4;
      putValues(inline4, e);
      inline4.resize(4, 0);
      out.insert(out.end(), inline4.begin(), inline4.end());
    } else if (e.tag == 273 || e.tag == 324) {
      put32(out, offsetsAt);
      putValues(offsetArray, e);
    } else {
      put32(out, next);
      putValues(arrays, e);
      next += static_cast<std::uint32_t>(size);
    }
  }
  put32(out, 0);  // no next directory
  out.insert(out.end(), arrays.begin(), arrays.end());
  out.insert(out.end(), offsetArray.begin(), offsetArray.end());
  for (const Bytes& b : blocks) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Whether libtiff's own RGBA reader, stopping at the first error, decodes
// the file: what refusing a block early must agree with.
bool LibtiffLoads(const Bytes& bytes) {
  test::TempDir dir;
  const std::string path = dir.File("check.tif");
  test::WriteFile(path, bytes);
  return test::ReadWithLibtiff(path).has_value();
}

constexpr int kWhole = -1;

struct BlockCase {
  const char* name;
  Layout layout;
  int cutBlock = kWhole;  // block cut short, or kWhole
  std::size_t keep = 0;   // bytes it keeps
  bool loads = true;
};

TEST(WicTiffBlocks, StoredBytesMustBeAbleToFillTheirBlock) {
  Layout grey16{16, 16};
  Layout packbits{256, 64, 1, false, COMPRESSION_PACKBITS};
  Layout deflate{4096, 256, 1, false, COMPRESSION_ADOBE_DEFLATE};
  Layout lzw{4096, 256, 1, false, COMPRESSION_LZW};
  // 16 rows per strip over 17 rows: the last strip of each plane holds one
  // row, and its few stored bytes could never fill a whole strip.
  Layout lastRow{4096, 17, 1, false, COMPRESSION_ADOBE_DEFLATE, 16};
  Layout planes = lastRow;
  planes.samples = 3;
  planes.separate = true;
  Layout tiles{100, 40, 1, false, COMPRESSION_ADOBE_DEFLATE, 0, 256};
  Layout tilesRaw{100, 40, 1, false, COMPRESSION_NONE, 0, 16};

  const BlockCase cases[] = {
      {"uncompressed, whole", grey16},
      {"uncompressed, one byte short", grey16, 0, 255, false},
      // Tile 6 is at the right edge: its first 15 rows and 4 bytes hold
      // every pixel the picture shows, not the whole tile.
      {"uncompressed edge tile holding only the picture's part", tilesRaw, 6, 15 * 16 + 4, false},
      // libtiff's PackBits encoder writes 2 bytes per 128 zeros: the densest
      // PackBits there is.
      {"PackBits at its densest", packbits},
      {"PackBits, one run short", packbits, 0, 16384 / 64 - 2, false},
      // zlib's densest stream of zeros, about 1030 bytes out per byte in.
      {"deflate at zlib's densest", deflate},
      {"deflate holding one row of its strip", deflate, 0, 20, false},
      {"LZW of zeros", lzw},
      {"LZW cut to 16 bytes", lzw, 0, 16, false},
      {"last strip judged by its own rows", lastRow},
      {"last strip cut", lastRow, 1, 4, false},
      {"separate planes: each plane's last strip judged by its own rows", planes},
      {"separate planes: first plane's last strip cut", planes, 1, 4, false},
      {"tile far larger than the picture, densely packed", tiles},
      // 8 bytes could hold the 100 x 40 picture, not the 256 x 256 tile that
      // libtiff decodes whole.
      {"tile cut to 8 bytes", tiles, 0, 8, false},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> blocks = EncodeZeros(c.layout);
    if (c.cutBlock != kWhole) {
      ASSERT_LT(static_cast<std::size_t>(c.cutBlock), blocks.size());
      Bytes& cut = blocks[static_cast<std::size_t>(c.cutBlock)];
      ASSERT_LT(c.keep, cut.size());
      cut.resize(c.keep);
    }
    const Bytes file = Assemble(c.layout, blocks);
    EXPECT_EQ(test::LoadOutcome(PictureKind::Wic, file), c.loads ? "ok" : "invalid: Invalid stream format");
    EXPECT_EQ(LibtiffLoads(file), c.loads);
  }
}

// The uncompressed byte count a directory states is not what libtiff uses
// when it looks wrong: a single strip whose count is too small is taken at
// its full size (and split into strips of a few kilobytes). The check reads
// libtiff's values and the bytes the file really holds, so both a file whose
// count is wrong but whose data is all there and a file that really is short
// come out as libtiff's own decoder has them.
TEST(WicTiffBlocks, UncompressedByteCountRepairedByLibtiff) {
  const Layout wide{1024, 64};
  const std::vector<Bytes> whole = EncodeZeros(wide);
  ASSERT_EQ(whole.size(), 1u);
  Bytes file = Assemble(wide, whole);
  // StripByteCounts (entry 8 of this directory) patched to 1 byte.
  const std::size_t countValue = 8 + 2 + 12 * 8 + 8;
  ASSERT_EQ(file[countValue - 8], 279 & 0xFF);
  file[countValue] = 1, file[countValue + 1] = 0, file[countValue + 2] = 0, file[countValue + 3] = 0;
  EXPECT_EQ(test::LoadOutcome(PictureKind::Wic, file), "ok");
  EXPECT_TRUE(LibtiffLoads(file));
  file.pop_back();
  EXPECT_EQ(test::LoadOutcome(PictureKind::Wic, file), "invalid: Invalid stream format");
  EXPECT_FALSE(LibtiffLoads(file));
}

}  // namespace
}  // namespace velmora
