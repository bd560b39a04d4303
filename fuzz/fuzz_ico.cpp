// Fuzz target of the icon file reader: directory, entry choice, bitmap and PNG
// entries, AND mask.
#include "fuzz/fuzz_support.h"
#include "graphics/ico/icon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::fuzz::FuzzReader<velmora::TIcon>(data, size);
}
