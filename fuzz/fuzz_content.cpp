// Fuzz target of the content-sniffing reader of tif/tiff files: TIFF through
// libtiff, and the JPEG, GIF, PNG, BMP and ICO content it also recognises.
#include "fuzz/fuzz_support.h"
#include "graphics/content/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::fuzz::FuzzReader<velmora::TWICImage>(data, size);
}
