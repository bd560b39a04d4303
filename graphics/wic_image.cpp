#include "graphics/wic_image.h"

#include "graphics/errors.h"

namespace velmora {

void TWICImage::LoadFromBytes(std::span<const std::uint8_t>) { throw EInvalidGraphic("Invalid stream format"); }
void TWICImage::StretchDraw(TSurface&) const {}

}  // namespace velmora
