// Fuzz target of the bitmap file reader: file header, bitmap headers, masks,
// colour tables, RLE.
#include "fuzz/fuzz_support.h"
#include "graphics/bmp/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::fuzz::FuzzReader<velmora::TBitmap>(data, size);
}
