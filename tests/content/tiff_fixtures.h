// Small TIFF files for the reader's tests: written with libtiff (any layout
// libtiff can write) or put together byte by byte (headers libtiff would
// refuse to write).
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace velmora::test {

struct TiffLayout {
  std::uint32_t width = 1, height = 1;
  std::uint16_t samplesPerPixel = 1, bitsPerSample = 8;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t extraSample = 0;  // 0: none; else EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA (last sample)
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  std::uint16_t compression = COMPRESSION_NONE;
  std::vector<std::uint16_t> colormap;  // 3 * 2^bits entries (red, green, blue), 16-bit, for palette pictures
  std::uint32_t tileSize = 0;           // 0: one strip; else square tiles of this size (one tile in all)
};

// A one-page TIFF of the rows given (packed samples, rows top to bottom as
// stored), written by libtiff through a file in a temporary folder.
inline Bytes WriteTiff(const TiffLayout& layout, const Bytes& rows) {
  TempDir dir;
  const std::string path = dir.File("fixture.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) throw std::runtime_error("TIFFOpen for writing failed");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, layout.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, layout.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, layout.orientation);
  if (layout.tileSize == 0) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.height);
  if (layout.extraSample != 0) {
    const std::uint16_t extra[1] = {layout.extraSample};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (!layout.colormap.empty()) {
    const std::size_t n = layout.colormap.size() / 3;
    std::vector<std::uint16_t> map = layout.colormap;
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
  }
  const tmsize_t rowBytes = TIFFScanlineSize(tif);
  if (layout.tileSize != 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, layout.tileSize);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, layout.tileSize);
    Bytes tile(static_cast<std::size_t>(TIFFTileSize(tif)), 0);
    const std::size_t tileRow = static_cast<std::size_t>(TIFFTileRowSize(tif));
    for (std::uint32_t y = 0; y < layout.height; ++y)
      std::copy(rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes), tile.begin() + static_cast<std::ptrdiff_t>(y * tileRow));
    if (TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0) < 0) throw std::runtime_error("TIFFWriteTile failed");
    TIFFClose(tif);
    return ReadFile(path);
  }
  for (std::uint32_t y = 0; y < layout.height; ++y) {
    Bytes row(rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
              rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) throw std::runtime_error("TIFFWriteScanline failed");
  }
  TIFFClose(tif);
  return ReadFile(path);
}

// One directory entry of a hand-made classic little-endian TIFF.
struct IfdEntry {
  std::uint16_t tag, type;  // type 3 SHORT, 4 LONG
  std::uint32_t count, value;
};

// A classic little-endian TIFF: header, one directory of the entries given
// (in tag order), then the data bytes. The data start at DataOffset(n) for a
// directory of n entries.
inline std::uint32_t DataOffset(std::size_t entries) { return static_cast<std::uint32_t>(8 + 2 + 12 * entries + 4); }

inline Bytes HandMadeTiff(const std::vector<IfdEntry>& entries, const Bytes& data) {
  Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](std::uint32_t v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
  auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  put16(static_cast<std::uint32_t>(entries.size()));
  for (const IfdEntry& e : entries) {
    put16(e.tag), put16(e.type), put32(e.count);
    if (e.type == 3) put16(e.value), put16(0);
    else put32(e.value);
  }
  put32(0);  // no next directory
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A width x height grey picture of one uncompressed strip, which holds the
// data bytes given and starts right after the directory.
inline Bytes GreyTiff(std::uint32_t width, std::uint32_t height, const Bytes& data, std::uint32_t bitsPerSample = 8) {
  const std::vector<IfdEntry> entries = {
      {256, 4, 1, width},  {257, 4, 1, height},   {258, 3, 1, bitsPerSample},
      {259, 3, 1, 1},      {262, 3, 1, 1},        {273, 4, 1, DataOffset(9)},
      {277, 3, 1, 1},      {278, 4, 1, height},   {279, 4, 1, static_cast<std::uint32_t>(data.size())},
  };
  return HandMadeTiff(entries, data);
}

// libtiff's own RGBA reading of a file (TIFFReadRGBAImage, stopping at the
// first error, libtiff's messages kept quiet): one ABGR value per pixel,
// bottom row first, or nothing when libtiff cannot read the file.
struct LibtiffRaster {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> abgr;
};

inline std::optional<LibtiffRaster> ReadWithLibtiff(const std::string& path) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  auto quiet = [](TIFF*, void*, const char*, const char*, va_list) { return 1; };
  TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
  TIFF* tif = TIFFOpenExt(path.c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  if (!tif) return std::nullopt;
  LibtiffRaster raster;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &raster.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &raster.height);
  raster.abgr.resize(static_cast<std::size_t>(raster.width) * raster.height);
  const int ok = TIFFReadRGBAImage(tif, raster.width, raster.height, raster.abgr.data(), 1);
  TIFFClose(tif);
  if (!ok) return std::nullopt;
  return raster;
}

}  // namespace velmora::test
