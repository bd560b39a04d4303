#include "graphics/svg/signature.h"

#include <algorithm>
#include <string_view>

namespace velmora {

namespace {

// How far into the content the "<svg" element is looked for: the XML
// declaration, a doctype and a comment or two fit easily.
constexpr std::size_t kSvgSniffBytes = 4096;

}  // namespace

bool LooksLikeSvg(std::span<const std::uint8_t> content) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()),
                              std::min(content.size(), kSvgSniffBytes));
  std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' ||
                                 text[start] == '\n'))
    ++start;
  if (start >= text.size() || text[start] != '<') return false;
  return text.find("<svg", start) != std::string_view::npos;
}

}  // namespace velmora
