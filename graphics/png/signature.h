// The eight bytes every PNG file starts with.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace velmora {

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {137, 80, 78, 71, 13, 10, 26, 10};

// Whether the bytes start with the PNG signature.
inline bool StartsWithPngSignature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kPngSignature.size()) return false;
  for (std::size_t i = 0; i < kPngSignature.size(); ++i)
    if (bytes[i] != kPngSignature[i]) return false;
  return true;
}

}  // namespace velmora
