// A build without the SVG module (the Windows build): SVG content is still
// recognised (graphics/kinds.h), so that such a master fails with a message
// that says why instead of as an unknown file.
#include "graphics/core/errors.h"
#include "icons/packager/svg_source.h"

namespace velmora {

struct SvgSource::Document {};

SvgSource::SvgSource(std::span<const std::uint8_t>, std::string fileName) : fileName_(std::move(fileName)) {
  throw EInvalidGraphic("Cannot read SVG file \"" + fileName_ + "\". This build of velmora-cli reads no SVG drawings.");
}
SvgSource::~SvgSource() = default;
RgbaImage SvgSource::Render(int) { return {}; }

}  // namespace velmora
