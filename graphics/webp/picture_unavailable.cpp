// A build without the WebP module (the Windows build): WebP content is still
// recognised by its signature, so that such a picture fails with a message
// that says why instead of as an unknown file.
#include <string>

#include "graphics/core/errors.h"
#include "graphics/webp/picture.h"

namespace velmora {

void TWebPPicture::LoadFromBytes(std::span<const std::uint8_t>) {
  throw EInvalidGraphic(std::string(kWebPNotValid) + " (this build of velmora-cli reads no WebP pictures)");
}

}  // namespace velmora
