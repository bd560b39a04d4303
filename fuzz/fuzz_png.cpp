// Fuzz target of the PNG reader: signature, chunks, inflate, unfiltering,
// interlacing, the three drawing paths.
#include "fuzz/fuzz_support.h"
#include "graphics/png/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::fuzz::FuzzReader<velmora::TPngImage>(data, size);
}
