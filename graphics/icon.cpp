#include "graphics/icon.h"

#include "graphics/errors.h"

namespace velmora {

void TIcon::LoadFromBytes(std::span<const std::uint8_t>) { throw EInvalidGraphic("Icon image is not valid"); }
void TIcon::StretchDraw(TSurface&) const {}

}  // namespace velmora
