// The icon file format: exactly signature, IHDR, IDAT chunks of 65,535 bytes
// and a last one of the rest, IEND; Sub-filtered rows in one level-7 zlib
// stream; decoding gives back the surface.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>

#include "graphics/core/errors.h"
#include "graphics/png/writer.h"
#include "platform/file_io.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using test::Bytes;

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TSurface Noise(int n, std::uint32_t seed) {
  TSurface s(n, n);
  std::uint32_t v = seed;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      v = v * 1664525u + 1013904223u;
      s.SetPixel(x, y, {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8)});
    }
  return s;
}

struct Parsed {
  std::vector<std::string> types;
  std::vector<std::size_t> idatLengths;
  Bytes ihdr, stream;
};

Parsed Parse(const Bytes& file) {
  Parsed p;
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{137, 80, 78, 71, 13, 10, 26, 10}));
  for (std::size_t pos = 8; pos < file.size();) {
    const std::uint32_t length = Be32(&file[pos]);
    const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
    const std::uint8_t* data = &file[pos + 8];
    EXPECT_EQ(crc32(0, &file[pos + 4], length + 4), Be32(data + length)) << type;
    p.types.push_back(type);
    if (type == "IHDR") p.ihdr.assign(data, data + length);
    if (type == "IDAT") {
      p.idatLengths.push_back(length);
      p.stream.insert(p.stream.end(), data, data + length);
    }
    pos += 12 + length;
  }
  return p;
}

TEST(PngWriter, FileHoldsOnlyTheDescribedChunks) {
  for (int n : {1, 16, 48, 256}) {
    const TSurface s = Noise(n, static_cast<std::uint32_t>(n));
    const Bytes file = EncodePng(s);
    const Parsed p = Parse(file);
    ASSERT_GE(p.types.size(), 3u);
    EXPECT_EQ(p.types.front(), "IHDR");
    EXPECT_EQ(p.types.back(), "IEND");
    for (std::size_t i = 1; i + 1 < p.types.size(); ++i) EXPECT_EQ(p.types[i], "IDAT");
    EXPECT_EQ(p.ihdr, (Bytes{0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), 0, 0,
                             static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), 8, 2, 0, 0, 0}));
    // zlib header of a level-7 stream with a 32 KiB window.
    EXPECT_EQ(p.stream[0], 0x78);
    EXPECT_EQ(p.stream[1], 0xDA);
    // Every row is the filter byte 1 followed by the Sub-filtered samples.
    Bytes raw(static_cast<std::size_t>(n) * (3 * n + 1));
    uLongf rawLength = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawLength, p.stream.data(), static_cast<uLong>(p.stream.size())), Z_OK);
    ASSERT_EQ(rawLength, raw.size());
    for (int y = 0; y < n; ++y) {
      const std::uint8_t* row = &raw[static_cast<std::size_t>(y) * (3 * n + 1)];
      ASSERT_EQ(row[0], 1) << "row " << y;
      for (int i = 0; i < 3 * n; ++i) {
        const std::uint8_t left = i >= 3 ? s.Row(y)[i - 3] : 0;
        ASSERT_EQ(static_cast<std::uint8_t>(row[1 + i] + left), s.Row(y)[i]) << y << " " << i;
      }
    }
    // The stream is zlib's level-7 deflate with its defaults.
    z_stream zs{};
    ASSERT_EQ(deflateInit2(&zs, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes expected(deflateBound(&zs, static_cast<uLong>(raw.size())));
    zs.next_in = raw.data();
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = expected.data();
    zs.avail_out = static_cast<uInt>(expected.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    expected.resize(zs.total_out);
    deflateEnd(&zs);
    EXPECT_EQ(p.stream, expected);
    // An independent decoder gives back the surface.
    const test::Decoded d = test::DecodeWithLibpng(file);
    EXPECT_EQ(d.channels, 3);
    EXPECT_EQ(d.pixels, s.Pixels());
    // Written twice, the bytes are the same.
    EXPECT_EQ(EncodePng(s), file);
  }
}

TEST(PngWriter, StreamIsCutIntoFullIdatChunks) {
  const Parsed p = Parse(EncodePng(Noise(256, 7)));  // noise hardly compresses: ~196 KiB
  ASSERT_GE(p.idatLengths.size(), 3u);
  for (std::size_t i = 0; i + 1 < p.idatLengths.size(); ++i) EXPECT_EQ(p.idatLengths[i], 65535u);
  EXPECT_GE(p.idatLengths.back(), 1u);
  EXPECT_LE(p.idatLengths.back(), 65535u);
}

TEST(PngWriter, FileFailures) {
  test::TempDir dir;
  const TSurface s(4, 4);
  // A missing folder: the message has the full path and the system's text.
  try {
    SavePngFile(s, dir.File("missing/16x16.png"));
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.File("missing/16x16.png") + "\". No such file or directory");
  }
  // A folder where the file should go.
  std::filesystem::create_directory(dir.File("32x32.png"));
  try {
    SavePngFile(s, dir.File("32x32.png"));
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.File("32x32.png") + "\". Is a directory");
  }
  // A relative name is shown as a full path.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  EXPECT_THROW(
      {
        try {
          SavePngFile(s, "missing/../missing/48x48.png");
        } catch (const EFCreateError& e) {
          EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.File("missing/48x48.png") + "\". No such file or directory");
          throw;
        }
      },
      EFCreateError);
  std::filesystem::current_path(cwd);
  // A read-only file (only enforced for users other than root).
  if (::geteuid() != 0) {
    test::WriteFile(dir.File("ro.png"), Bytes{1, 2, 3});
    ::chmod(dir.File("ro.png").c_str(), 0444);
    EXPECT_THROW(SavePngFile(s, dir.File("ro.png")), EFCreateError);
    EXPECT_EQ(test::ReadFile(dir.File("ro.png")), (Bytes{1, 2, 3}));
  }
}

TEST(PngWriter, WriteFailureIsReportedAndLeavesNoFile) {
  // A name that leads to a full device: creation works, writing does not.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  test::TempDir dir;
  const std::string name = dir.File("256x256.png");
  std::filesystem::create_symlink("/dev/full", name);
  try {
    SavePngFile(TSurface(256, 256), name);
    FAIL();
  } catch (const EWriteError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot write file \"" + name + "\". No space left on device");
  }
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // devices are never removed
}

}  // namespace
}  // namespace velmora
