// Fuzz target of the whole path a dropped file takes: the first byte picks
// the picture kind (as the file's extension would): byte b the registry's
// row b modulo the number of rows. The rest is the file.
// A picture that loads is drawn at a few edge lengths the presets use, each
// surface is encoded as the icon file would be (to memory), and the encoded
// file is read back with our own PNG reader: it must load, have the edge
// length and hold exactly the surface's pixels.
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "graphics/kinds.h"
#include "graphics/png/image.h"
#include "graphics/png/writer.h"

namespace {

void CheckRoundTrip(const velmora::TSurface& surface, std::span<const std::uint8_t> file) {
  velmora::TPngImage back;
  back.LoadFromBytes(file);  // a failure here escapes: our own file must load
  if (back.Width() != surface.Width() || back.Height() != surface.Height()) std::abort();
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x)
      if (!(back.Colour(x, y) == surface.Pixel(x, y))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const velmora::PictureKindInfo> kinds = velmora::PictureKinds();
  const std::unique_ptr<velmora::TGraphic> picture = kinds[data[0] % kinds.size()].create();
  if (!velmora::fuzz::Load(*picture, data + 1, size - 1)) return 0;

  velmora::PngEncoder encoder;  // one per run, reused from size to size as generation does
  for (const int n : {16, 29, 48}) {
    velmora::TSurface surface(n, n, velmora::kWhite);
    try {
      picture->StretchDraw(surface);
    } catch (const velmora::Exception&) {
      return 0;
    }
    CheckRoundTrip(surface, encoder.Encode(surface));
  }
  return 0;
}
