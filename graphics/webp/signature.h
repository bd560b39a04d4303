// The start every WebP file has: a RIFF container of form "WEBP".
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace velmora {

// Whether the content is a WebP file: "RIFF", a 4-byte size, "WEBP".
inline bool LooksLikeWebP(std::span<const std::uint8_t> content) {
  return content.size() >= 12 && std::equal(content.begin(), content.begin() + 4, "RIFF") &&
         std::equal(content.begin() + 8, content.begin() + 12, "WEBP");
}

}  // namespace velmora
