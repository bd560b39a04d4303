// Fuzz target of the metafile reader and player: enhanced and placeable Windows
// metafiles, every record kind.
#include "fuzz/fuzz_support.h"
#include "graphics/metafile/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::fuzz::FuzzReader<velmora::TMetafile>(data, size);
}
