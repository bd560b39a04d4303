// Fuzz target of the WebP kind: the reader's checks on our side of the
// module and the module's own handling of libwebp's answers.
#include "fuzz/fuzz_support.h"
#include "graphics/webp/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::fuzz::FuzzReader<velmora::TWebPPicture>(data, size);
}
