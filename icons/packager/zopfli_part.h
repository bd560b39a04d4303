// One part of a deflate stream as zopfli writes it, in less time.
//
// zopfli's ZopfliDeflatePart spends most of its time outside the search for
// matches: each of its iterations hashes the whole block twice and decodes
// every position's matches from its cache again, and its block splitter
// sizes the same Huffman trees over and over. ZopfliPart finds each
// position's matches once, runs the iterations on them alone and sizes each
// distinct tree once; its output is zopfli's, bit for bit
// (tests/icons/packager/zopfli_part_test.cpp holds the two side by side).
#pragma once

#include <cstddef>
#include <vector>

namespace velmora {

// A run of deflate blocks: its bytes, and the bits used of the last byte
// (0: all 8, or no byte).
struct DeflateBits {
  std::vector<unsigned char> bytes;
  unsigned char bits = 0;
};

// data[from, to) (the bytes before from, up to 32 KiB, as the window) as
// ZopfliDeflatePart writes it with btype 2, zopfli's default options and
// the given iterations; `last` sets the final block's flag. Throws
// EOutOfResources when memory cannot be had.
DeflateBits ZopfliPart(const unsigned char* data, std::size_t from, std::size_t to, int iterations, bool last);

}  // namespace velmora
