// Fuzz target of the optimizer's deflate: on any bytes, ZopfliPart writes
// the bits of zopfli's own ZopfliDeflatePart. The first byte gives the
// iterations (1 to 8), the second whether the part is the last and where in
// the rest it starts (the bytes before are its window); the rest is cut to
// 4,096 bytes, enough for several blocks, so that runs stay quick.
#include <zopfli/deflate.h>
#include <zopfli/util.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "icons/packager/zopfli_part.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int iterations = 1 + data[0] % 8;
  const bool last = data[1] & 1;
  const unsigned char* in = data + 2;
  const std::size_t n = std::min<std::size_t>(size - 2, 4096), from = (data[1] >> 1) * n / 128;
  const velmora::DeflateBits ours = velmora::ZopfliPart(in, from, n, iterations, last);
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = iterations;
  unsigned char bits = 0, *out = nullptr;
  std::size_t outSize = 0;
  ZopfliDeflatePart(&options, 2, last ? 1 : 0, in, from, n, &bits, &out, &outSize);
  const bool same = bits == ours.bits && std::vector<unsigned char>(out, out + outSize) == ours.bytes;
  std::free(out);
  if (!same) std::abort();
  return 0;
}
