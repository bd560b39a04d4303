// How SVG text starts. SVG drawings are masters of velmora-cli only; they
// are rendered at each icon size by the SVG module (icons/packager's
// SvgSource), not read as a picture kind.
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// Whether the content is SVG text: after an optional byte order mark and
// white space it starts with "<" (an XML declaration, a comment, a doctype
// or the element) and an "<svg" element opens within its first 4 KiB.
bool LooksLikeSvg(std::span<const std::uint8_t> content);

}  // namespace velmora
