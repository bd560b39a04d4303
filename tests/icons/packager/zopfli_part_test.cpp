// ZopfliPart against zopfli's own ZopfliDeflatePart: the same bits on data
// that takes each of its ways (every block type, the shortcut through long
// repetitions, the perturbed iterations, a window before the part), and a
// stream that zlib inflates to the data.
#include <gtest/gtest.h>
#include <zlib.h>
#include <zopfli/deflate.h>
#include <zopfli/util.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "icons/packager/zopfli_part.h"

namespace velmora {
namespace {

using Bytes = std::vector<unsigned char>;

DeflateBits Reference(const Bytes& data, std::size_t from, std::size_t to, int iterations, bool last) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = iterations;
  unsigned char bits = 0, *out = nullptr;
  std::size_t size = 0;
  ZopfliDeflatePart(&options, 2, last ? 1 : 0, data.data(), from, to, &bits, &out, &size);
  DeflateBits r{Bytes(out, out + size), bits};
  std::free(out);
  return r;
}

// Rows of a picture as a PNG filters them (a filter byte, then the bytes):
// smooth colour with noise, like a scaled photograph, `noise` its amplitude.
Bytes PhotoRows(int width, int height, int noise, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(1);  // Sub
    int last[3] = {0, 0, 0};
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double wave = 128 + 90 * std::sin((x * (c + 1) + y * 2) / 37.0);
        const int v = std::clamp(static_cast<int>(wave) + jitter(random), 0, 255);
        rows.push_back(static_cast<unsigned char>(v - last[c]));
        last[c] = v;
      }
  }
  return rows;
}

// Palette rows of flat shapes: long runs of one index, some longer than
// the parse's shortcut needs (516 bytes and more).
Bytes FlatRows(int width, int height) {
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width; ++x) {
      const int dx = x - width / 2, dy = y - height / 2;
      rows.push_back(static_cast<unsigned char>(dx * dx + dy * dy < width * width / 9 ? 1 + (x / 40 + y / 40) % 3 : 0));
    }
  }
  return rows;
}

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes b(n);
  for (unsigned char& c : b) c = static_cast<unsigned char>(random());
  return b;
}

Bytes Text(std::size_t n) {
  const std::string words = "the icon set the platform asks for, every size drawn from one master picture; ";
  Bytes b;
  for (std::size_t i = 0; b.size() < n; ++i) b.push_back(static_cast<unsigned char>(words[(i * 7 + i / 13) % words.size()]));
  return b;
}

// Copies of 150 bytes (their length codes cheap, the longest one dear) and
// a few runs of one byte long enough for the parse's shortcut, which takes
// the longest match through a run without weighing the others.
Bytes CopiesAndRuns() {
  const Bytes chunk = RandomBytes(150, 4);
  Bytes b;
  for (int i = 0; i < 400; ++i) {
    const Bytes noise = RandomBytes(20, static_cast<unsigned>(i));
    b.insert(b.end(), noise.begin(), noise.end());
    b.insert(b.end(), chunk.begin(), chunk.end());
    if (i % 200 == 100) b.insert(b.end(), 1000 + static_cast<std::size_t>(i), 0);
  }
  return b;
}

struct Case {
  const char* name;
  Bytes data;
  std::size_t from, to;  // to 0: the end
  int iterations;
  bool last;
};

TEST(ZopfliPart, WritesZopflisBitsOnEveryKindOfData) {
  const Bytes photo = PhotoRows(160, 90, 6, 1);
  const Bytes flat = FlatRows(1400, 60);
  const Case cases[] = {
      {"photograph rows, several blocks", photo, 0, 0, 15, true},
      {"photograph rows after a window, not the last part", photo, 20000, 35000, 4, false},
      {"flat rows with long repetitions", flat, 0, 0, 5, true},
      {"copies and runs of one byte", CopiesAndRuns(), 0, 0, 5, true},
      {"text: the iterations settle and are perturbed", Text(6000), 0, 0, 25, true},
      {"random bytes: stored blocks, one longer than 65535", RandomBytes(70000, 2), 0, 0, 2, true},
      {"a few bytes: a fixed block", Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'd'}, 0, 0, 5, true},
      {"one byte", Bytes{7}, 0, 0, 5, true},
      {"an empty last part", Bytes{1, 2, 3}, 3, 3, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t to = c.to ? c.to : c.data.size();
    const DeflateBits ours = ZopfliPart(c.data.data(), c.from, to, c.iterations, c.last);
    const DeflateBits zopfli = Reference(c.data, c.from, to, c.iterations, c.last);
    EXPECT_EQ(ours.bits, zopfli.bits);
    ASSERT_EQ(ours.bytes.size(), zopfli.bytes.size());
    EXPECT_TRUE(ours.bytes == zopfli.bytes);
  }
}

TEST(ZopfliPart, ZlibInflatesTheDataBack) {
  // A last part from the start is a whole raw deflate stream.
  const Bytes data = PhotoRows(120, 60, 20, 3);
  const DeflateBits ours = ZopfliPart(data.data(), 0, data.size(), 3, true);
  z_stream z{};
  ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
  Bytes back(data.size() + 1);
  z.next_in = const_cast<unsigned char*>(ours.bytes.data());
  z.avail_in = static_cast<uInt>(ours.bytes.size());
  z.next_out = back.data();
  z.avail_out = static_cast<uInt>(back.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  back.resize(z.total_out);
  inflateEnd(&z);
  EXPECT_TRUE(back == data);
}

}  // namespace
}  // namespace velmora
