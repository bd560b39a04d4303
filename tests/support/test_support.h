// Helpers shared by the test programs: files, temporary folders, an
// independent PNG decoder (libpng) and a small PNG builder for fixtures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/core/surface.h"

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

// Little-endian fields for the fixtures that build bitmap, icon and
// metafile bytes (written here, apart from the readers' own byte order).
inline void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Path of a file under tests/data.
std::string DataPath(std::string_view relative);
Bytes ReadFile(const std::string& path);
// The rows of a test suite's MANIFEST.csv (relative to the test data folder)
// after its line of column names, each split at its commas; rows with fewer
// than minFields fields are left out.
std::vector<std::vector<std::string>> ReadManifest(std::string_view relative, std::size_t minFields);
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Path of a name inside the folder; with a trailing "/" for an empty name.
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// A picture decoded by libpng to 8 bits per sample: 16-bit samples keep their
// high byte, low bit depths are widened, palettes expanded to RGB (no alpha,
// no gamma, no tRNS expansion). channels is 1, 2, 3 or 4 by colour type.
struct Decoded {
  int width = 0, height = 0, channels = 0, colorType = 0, bitDepth = 0;
  bool interlaced = false;
  std::vector<std::string> chunks;  // chunk types in file order
  Bytes pixels;
};
Decoded DecodeWithLibpng(std::span<const std::uint8_t> png);

// One PNG chunk with its length and CRC.
Bytes Chunk(std::string_view type, std::span<const std::uint8_t> data);
Bytes Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace = 0);
// zlib-compressed bytes at the default level.
Bytes Compress(std::span<const std::uint8_t> raw);
// A PNG file: signature, then the chunks given, in order.
Bytes PngFile(const std::vector<Bytes>& chunks);
// A PNG of 8-bit rows (filter byte 0 added to each row), optional extra
// chunks placed between IHDR and IDAT.
Bytes SimplePng(int width, int height, int colorType, const Bytes& samples,
                const std::vector<Bytes>& beforeIdat = {}, int depth = 8);

// A bottom-up RLE8 bitmap file with a colour table of the given colours and
// the given stream.
Bytes BitmapRle8(int width, int height, const std::vector<Rgb>& colours, const Bytes& stream);

}  // namespace velmora::test
