// Writing PNG chunks (length, type, data, CRC over type and data) and the
// start every file the encoders write has in common.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "graphics/core/byte_order.h"
#include "graphics/png/signature.h"

namespace velmora::png {

inline constexpr std::size_t kChunkOverhead = 12;  // length, type and CRC of a chunk
inline constexpr std::size_t kIhdrBytes = 13;
// The signature and the IHDR chunk.
inline constexpr std::size_t kHeadBytes = kPngSignature.size() + kChunkOverhead + kIhdrBytes;

// Completes the chunk whose data (length bytes) already sits at at + 8:
// length, type and the CRC over type and data. Returns the end of the chunk.
inline std::uint8_t* CloseChunk(std::uint8_t* at, const char* type, std::size_t length) {
  PutBe32(at, static_cast<std::uint32_t>(length));
  std::memcpy(at + 4, type, 4);
  const auto crc = crc32(crc32(0L, Z_NULL, 0), at + 4, static_cast<uInt>(length + 4));
  return PutBe32(at + 8 + length, static_cast<std::uint32_t>(crc));
}

// Appends a whole chunk of the data.
inline void AppendChunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data) {
  const std::size_t at = out.size();
  out.resize(at + kChunkOverhead + data.size());
  if (!data.empty()) std::memcpy(out.data() + at + 8, data.data(), data.size());
  CloseChunk(out.data() + at, type, data.size());
}

// Writes the signature and an IHDR chunk for 8-bit samples of the colour
// type, without interlacing, at out (kHeadBytes). Returns the end.
inline std::uint8_t* PutHead(std::uint8_t* out, int width, int height, std::uint8_t colourType) {
  std::memcpy(out, kPngSignature.data(), kPngSignature.size());
  std::uint8_t* ihdr = out + kPngSignature.size() + 8;
  PutBe32(ihdr, static_cast<std::uint32_t>(width));
  PutBe32(ihdr + 4, static_cast<std::uint32_t>(height));
  ihdr[8] = 8;  // bit depth
  ihdr[9] = colourType;
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // compression, filter and interlace methods
  return CloseChunk(out + kPngSignature.size(), "IHDR", kIhdrBytes);
}

}  // namespace velmora::png
