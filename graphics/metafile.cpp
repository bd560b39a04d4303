#include "graphics/metafile.h"

#include "graphics/errors.h"

namespace velmora {

void TMetafile::LoadFromBytes(std::span<const std::uint8_t>) { throw EInvalidGraphic("Metafile is not valid"); }
void TMetafile::StretchDraw(TSurface&) const {}

}  // namespace velmora
