// Corruption sweeps: for one small valid file of each kind, every single-byte
// change (several values) at a set of positions and every truncation must
// load, or fail with the kind's own failure (its registry row); what loads
// must draw at 16 and 48 and give the same pixels when loaded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/picture.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/load_check.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

struct SweepFile {
  const char* path;  // under tests/data
  PictureKind kind;
};

void PrintTo(const SweepFile& f, std::ostream* os) { *os << f.path; }

// One file per reader path worth damaging: interlaced alpha and keyed
// palette PNG, RLE and bit-field bitmaps, bitmap and PNG icon entries, both
// metafile formats, the content reader's TIFF (strips with a predictor,
// several pages), JPEG and GIF, and WebP through its module.
const SweepFile kFiles[] = {
    {"pngsuite/basi6a08.png", PictureKind::Png},
    {"pngsuite/tbbn3p08.png", PictureKind::Png},
    {"bmpsuite/g/pal4rle.bmp", PictureKind::Bitmap},
    {"bmpsuite/g/rgb16-565.bmp", PictureKind::Bitmap},
    {"ico/smile.ico", PictureKind::Icon},
    {"ico/png-32bpp-alpha.ico", PictureKind::Icon},
    {"metafile/drawing.emf", PictureKind::Metafile},
    {"metafile/drawing.wmf", PictureKind::Metafile},
    {"tiff/hpredict.tiff", PictureKind::Wic},
    {"tiff/multipage.tiff", PictureKind::Wic},
    {"hardening/small.jpg", PictureKind::Wic},
    {"hardening/small.gif", PictureKind::Wic},
    {"masters/disc.webp", PictureKind::WebP},
};

// Headers and directories sit at the start of every format: every byte of
// the first 1 KiB is changed, then every 7th byte (the sweep stays fast on
// the larger files while still reaching tables and data near the end).
std::vector<std::size_t> Positions(std::size_t size) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < size; i += i < 1024 ? 1 : 7) at.push_back(i);
  return at;
}

// The values a byte is changed to: both extremes (zero lengths and counts,
// huge sizes and offsets) and single-bit flips at both ends of the byte.
std::vector<std::uint8_t> Values(std::uint8_t original) {
  std::vector<std::uint8_t> v = {0x00, 0xFF, static_cast<std::uint8_t>(original ^ 0x01),
                                 static_cast<std::uint8_t>(original ^ 0x80)};
  v.erase(std::remove(v.begin(), v.end(), original), v.end());
  return v;
}

class Sweep : public testing::TestWithParam<SweepFile> {
 protected:
  void Try(const std::string& what, std::span<const std::uint8_t> bytes) {
    const test::LoadCheck outcome = test::CheckLoad(GetParam().kind, bytes);
    loaded_ += outcome.loaded ? 1 : 0;
    if (outcome.problem.empty()) return;
    if (problems_.size() < 20) problems_.push_back(what + ": " + outcome.problem);
    ++count_;
  }
  void Report() {
    std::string all;
    for (const std::string& p : problems_) all += "\n  " + p;
    EXPECT_EQ(count_, 0u) << GetParam().path << all;
  }
  std::vector<std::string> problems_;
  std::size_t count_ = 0;
  std::size_t loaded_ = 0;  // damaged files that still loaded (and were drawn)
};

TEST_P(Sweep, TheIntactFileLoads) {
  const test::Bytes bytes = test::ReadFile(test::DataPath(GetParam().path));
  const std::unique_ptr<TGraphic> picture = NewGraphic(GetParam().kind);
  ASSERT_NO_THROW(picture->LoadFromBytes(bytes));
  EXPECT_GT(picture->Width(), 0);
  EXPECT_EQ(test::CheckLoad(GetParam().kind, bytes).problem, "");
}

TEST_P(Sweep, EveryByteChange) {
  const test::Bytes original = test::ReadFile(test::DataPath(GetParam().path));
  const bool png = GetParam().kind == PictureKind::Png;
  for (const std::size_t at : Positions(original.size())) {
    for (const std::uint8_t value : Values(original[at])) {
      test::Bytes bytes = original;
      bytes[at] = value;
      const std::string what = "byte " + std::to_string(at) + " = " + std::to_string(value);
      Try(what, bytes);
      // Most changes to a PNG only meet the CRC test; with the CRCs made
      // right again they reach the chunk's own checks and the inflater.
      if (png) {
        hardening::RepairPngCrcs(bytes);
        Try(what + " (CRCs repaired)", bytes);
      }
    }
  }
  Report();
  // The sweep reaches past the first checks: some damage leaves a picture
  // that loads and is drawn.
  EXPECT_GT(loaded_, 0u);
}

TEST_P(Sweep, EveryTruncation) {
  const test::Bytes original = test::ReadFile(test::DataPath(GetParam().path));
  for (std::size_t length = 0; length < original.size(); ++length) {
    Try("first " + std::to_string(length) + " bytes", std::span(original.data(), length));
  }
  Report();
}

std::string FileName(const testing::TestParamInfo<SweepFile>& info) {
  std::string name = info.param.path;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Sweep, testing::ValuesIn(kFiles), FileName);

}  // namespace
}  // namespace velmora
