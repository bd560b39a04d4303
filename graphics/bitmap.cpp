#include "graphics/bitmap.h"

#include "graphics/errors.h"

namespace velmora {

void TBitmap::LoadFromBytes(std::span<const std::uint8_t>) { throw EInvalidGraphic("Bitmap image is not valid"); }
void TBitmap::StretchDraw(TSurface&) const {}

}  // namespace velmora
