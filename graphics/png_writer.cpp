#include "graphics/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "graphics/errors.h"
#include "platform/file_io.h"

namespace velmora {

namespace {

std::uint8_t* PutBe32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
  return out + 4;
}

// Writes one chunk (length, type, data, CRC over type and data) at out and
// returns the position after it.
std::uint8_t* PutChunk(std::uint8_t* out, const char* type, const std::uint8_t* data, std::size_t length) {
  out = PutBe32(out, static_cast<std::uint32_t>(length));
  std::uint8_t* typeAt = out;
  std::memcpy(out, type, 4);
  if (length > 0) std::memcpy(out + 4, data, length);
  out += 4 + length;
  const auto crc = crc32(crc32(0L, Z_NULL, 0), typeAt, static_cast<uInt>(length + 4));
  return PutBe32(out, static_cast<std::uint32_t>(crc));
}

// Rows top to bottom, each the filter byte 1 and the row filtered with Sub.
std::vector<std::uint8_t> SubFilteredRows(const TSurface& s) {
  const std::size_t stride = s.Stride();
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(s.Height()) * (stride + 1));
  std::uint8_t* out = rows.data();
  for (int y = 0; y < s.Height(); ++y) {
    const std::uint8_t* in = s.Row(y);
    *out++ = 1;
    for (std::size_t i = 0; i < stride && i < 3; ++i) out[i] = in[i];
    for (std::size_t i = 3; i < stride; ++i) out[i] = static_cast<std::uint8_t>(in[i] - in[i - 3]);
    out += stride;
  }
  return rows;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
  z_stream zs{};
  if (deflateInit2(&zs, kPngCompressionLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EOutOfResources();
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

std::vector<std::uint8_t> EncodePng(const TSurface& surface) {
  const std::vector<std::uint8_t> stream = Deflate(SubFilteredRows(surface));
  const std::size_t idatChunks = (stream.size() + kMaxIdatBytes - 1) / kMaxIdatBytes;
  std::vector<std::uint8_t> file(8 + (12 + 13) + 12 * idatChunks + stream.size() + 12);

  static constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  std::memcpy(file.data(), kSignature, 8);
  std::uint8_t ihdr[13] = {};
  PutBe32(ihdr, static_cast<std::uint32_t>(surface.Width()));
  PutBe32(ihdr + 4, static_cast<std::uint32_t>(surface.Height()));
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 2;  // true colour; compression, filter and interlace methods 0
  std::uint8_t* out = PutChunk(file.data() + 8, "IHDR", ihdr, sizeof ihdr);
  for (std::size_t at = 0; at < stream.size(); at += kMaxIdatBytes) {
    out = PutChunk(out, "IDAT", stream.data() + at, std::min(kMaxIdatBytes, stream.size() - at));
  }
  PutChunk(out, "IEND", nullptr, 0);
  return file;
}

void SavePngFile(const TSurface& surface, const std::string& fileName) {
  const std::vector<std::uint8_t> bytes = EncodePng(surface);
  platform::OutputFile file;
  if (const int error = file.Create(fileName); error != 0) {
    throw EFCreateError("Cannot create file \"" + platform::FullPath(fileName) + "\". " +
                        platform::SystemErrorText(error));
  }
  int error = file.Write(bytes);
  if (error == 0) error = file.Close();
  if (error != 0) {
    // Nothing of the file's earlier content is left once it was emptied, so
    // the incomplete file is removed rather than left looking like an icon.
    const bool removed = file.Remove();
    throw EWriteError("Cannot write file \"" + platform::FullPath(fileName) + "\". " +
                      platform::SystemErrorText(error) + (removed ? "; the incomplete file was removed" : ""));
  }
}

}  // namespace velmora
