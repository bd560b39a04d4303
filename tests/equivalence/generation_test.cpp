// Generation gives the same files, log lines and failures whether the largest
// size is encoded on a second thread or not, and the files are those of a
// plain one-call encoder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include "graphics/core/errors.h"
#include "graphics/png/image.h"
#include "graphics/png/writer.h"
#include "icons/generate.h"
#include "icons/presets.h"
#include "tests/equivalence/fixtures.h"

namespace velmora {
namespace {

using equivalence::Bytes;
using equivalence::Samples;

TPngImage Load(const Bytes& file) {
  TPngImage image;
  image.LoadFromBytes(file);
  return image;
}

TPngImage LoadSamples(const Samples& s, const std::vector<Bytes>& beforeIdat = {}) {
  return Load(equivalence::FilteredPng(s, beforeIdat, 997));
}

struct RunResult {
  std::vector<std::string> log, written;
  std::map<std::string, Bytes> files;  // by file name, without the folder
  TSurface work;
  std::string failure;
};

// Runs generation into a fresh folder and collects everything it left.
RunResult Generate(const TGraphic& picture, std::span<const int> sizes, int threads,
             const std::function<void(const std::string&)>& prepare = {}) {
  test::TempDir dir;
  if (prepare) prepare(dir.Path());
  RunResult r;
  GenerationSink sink{[&](std::string_view line) { r.log.emplace_back(line); },
                      [&](const std::string& f) { r.written.push_back(f.substr(dir.Path().size() + 1)); }};
  try {
    GenerateIconSet(picture, dir.Path() + "/", sizes, r.work, sink, GenerationOptions{threads});
  } catch (const std::exception& e) {
    r.failure = std::string(typeid(e).name()) + ": " + ErrorText(e);
    // The folder's name differs between runs.
    for (std::size_t at; (at = r.failure.find(dir.Path())) != std::string::npos;) r.failure.replace(at, dir.Path().size(), "DIR");
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    if (entry.is_regular_file()) r.files[entry.path().filename().string()] = test::ReadFile(entry.path().string());
  return r;
}

void ExpectSameRuns(const RunResult& a, const RunResult& b, const std::string& what) {
  EXPECT_EQ(a.log, b.log) << what;
  EXPECT_EQ(a.written, b.written) << what;
  EXPECT_EQ(a.failure, b.failure) << what;
  EXPECT_EQ(a.files.size(), b.files.size()) << what;
  for (const auto& [name, bytes] : a.files) EXPECT_TRUE(b.files.count(name) && b.files.at(name) == bytes) << what << " " << name;
  EXPECT_EQ(a.work.Width(), b.work.Width()) << what;
  EXPECT_EQ(a.work.Pixels(), b.work.Pixels()) << what;
}

// The size lists: the two benchmark presets, and one whose largest size is
// neither first nor last.
const std::vector<int> kSizeLists[] = {
    {OsxSizes.begin(), OsxSizes.end()},
    {IPhoneSizes.begin(), IPhoneSizes.end()},
    {29, 260, 16, 97},
};

TEST(SameBytes, BenchLikePicturesGiveTheSameFilesOnOneAndTwoThreads) {
  const Bytes gama = test::Chunk("gAMA", Bytes{0, 1, 0x86, 0xA0});
  const struct {
    const char* name;
    TPngImage picture;
  } pictures[] = {
      {"photo", LoadSamples(equivalence::PhotoLike(150, 150))},
      {"logo", LoadSamples(equivalence::LogoLike(120, 120))},
      {"palette", LoadSamples(equivalence::PaletteLike(90, 70), {equivalence::PaletteChunks()})},
      {"grey with alpha", LoadSamples(equivalence::GreyAlphaLike(64, 40))},
      {"RGB with gamma", LoadSamples(equivalence::RgbLike(33, 65), {gama})},
  };
  for (const auto& p : pictures) {
    for (const auto& sizes : kSizeLists) {
      const std::string what = std::string(p.name) + " at " + std::to_string(sizes.size()) + " sizes";
      const RunResult one = Generate(p.picture, sizes, 1);
      const RunResult two = Generate(p.picture, sizes, 2);
      ASSERT_EQ(one.failure, "") << what;
      ExpectSameRuns(one, two, what);
      // Each file is what a plain one-call encoder makes of the drawn picture.
      for (const int n : sizes) {
        TSurface drawn(n, n);
        p.picture.StretchDraw(drawn);
        EXPECT_EQ(one.files.at(std::to_string(n) + "x" + std::to_string(n) + ".png"), equivalence::ReferencePng(drawn))
            << what << " size " << n;
      }
    }
  }
}

TEST(SameBytes, PngSuiteGivesTheSameFilesOnOneAndTwoThreads) {
  const std::vector<int> sizes = {29, 256, 40};
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::DataPath("pngsuite"))) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png" || name[0] == 'x') continue;  // x*: damaged on purpose
    TPngImage picture;
    try {
      picture.LoadFromBytes(test::ReadFile(entry.path().string()));
    } catch (const std::exception&) {
      continue;
    }
    ExpectSameRuns(Generate(picture, sizes, 1), Generate(picture, sizes, 2), name);
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(SameBytes, StreamedEncoderMatchesOneDeflateCall) {
  // Several IDAT chunks (noise hardly compresses), a one-pixel surface, a
  // row narrower than a pixel group, and an encoder reused for each.
  PngEncoder encoder;
  for (const int n : {300, 1, 2, 170, 64}) {
    TSurface s(n, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        s.SetPixel(x, y, {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>((x * y) ^ 0x5A),
                          static_cast<std::uint8_t>((x * 2654435761u + y * 40503u) >> 8)});
    const auto bytes = encoder.Encode(s);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), equivalence::ReferencePng(s)) << n;
    EXPECT_EQ(EncodePng(s), equivalence::ReferencePng(s)) << n;
  }
}

TEST(SpeedFailures, FirstFailureStopsTheRunAndTheSizeEncodedAheadIsNotWritten) {
  const TPngImage picture = LoadSamples(equivalence::PhotoLike(40, 40));
  const std::vector<int> osx(OsxSizes.begin(), OsxSizes.end());
  const struct {
    const char* blocked;  // a folder in the way of this file
    std::vector<std::string> log;
    std::size_t written;
  } cases[] = {
      {"16x16.png", {"16*16"}, 0},
      {"256x256.png", {"16*16", "32*32", "128*128", "256*256"}, 3},
      {"1024x1024.png", {"16*16", "32*32", "128*128", "256*256", "512*512", "1024*1024"}, 5},
  };
  for (const auto& c : cases) {
    const auto block = [&](const std::string& dir) { std::filesystem::create_directory(dir + "/" + c.blocked); };
    const RunResult one = Generate(picture, osx, 1, block);
    const RunResult two = Generate(picture, osx, 2, block);
    EXPECT_EQ(two.log, c.log) << c.blocked;
    EXPECT_EQ(two.written.size(), c.written) << c.blocked;
    EXPECT_EQ(two.files.size(), c.written) << c.blocked;  // nothing after the failure
    EXPECT_NE(two.failure.find("Cannot create file \"DIR/" + std::string(c.blocked) + "\". Is a directory."),
              std::string::npos)
        << two.failure;
    ExpectSameRuns(one, two, c.blocked);
  }
}

// A picture whose drawing fails at one edge length.
class FailingPicture : public TGraphic {
 public:
  explicit FailingPicture(int failAt) : failAt_(failAt) {}
  void LoadFromBytes(std::span<const std::uint8_t>) override {}
  int Width() const override { return 8; }
  int Height() const override { return 8; }
  void StretchDraw(TSurface& surface) const override {
    if (surface.Width() == failAt_) throw EOutOfResources();
    surface.SetPixel(0, 0, {1, 2, 3});
  }

 private:
  int failAt_;
};

TEST(SpeedFailures, ADrawingFailureIsReportedAtItsSizesTurn) {
  const std::vector<int> sizes = {16, 32, 1024, 48};
  for (const int failAt : {1024, 32}) {
    const FailingPicture picture(failAt);
    const RunResult one = Generate(picture, sizes, 1);
    const RunResult two = Generate(picture, sizes, 2);
    ExpectSameRuns(one, two, "failing at " + std::to_string(failAt));
    EXPECT_EQ(two.log.back(), std::to_string(failAt) + "*" + std::to_string(failAt));
    EXPECT_NE(two.failure.find(EOutOfResources::Message), std::string::npos);
  }
}

struct CliResult {
  int status;
  std::map<std::string, Bytes> files;
  std::string out;
};

CliResult Cli(const std::string& env, const std::string& picture) {
  test::TempDir dir;
  const std::string cmd = env + " '" VELMORA_BINARY_DIR "/cli/velmora-cli' --preset osx --out '" + dir.Path() + "' '" +
                          picture + "' >'" + dir.File("stdout") + "'";
  const int raw = std::system(cmd.c_str());
  CliResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, {}};
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    const Bytes b = test::ReadFile(entry.path().string());
    if (name == "stdout") {
      r.out.assign(b.begin(), b.end());
      for (std::size_t at; (at = r.out.find(dir.Path())) != std::string::npos;) r.out.replace(at, dir.Path().size(), "DIR");
    } else {
      r.files[name] = b;
    }
  }
  return r;
}

TEST(SameBytes, ThreadSettingOfTheCommandLineChangesNoByte) {
  test::TempDir dir;
  test::WriteFile(dir.File("photo.png"), equivalence::FilteredPng(equivalence::PhotoLike(200, 180), {}, 8192));
  const CliResult single = Cli("VELMORA_THREADS=1", dir.File("photo.png"));
  ASSERT_EQ(single.status, 0);
  EXPECT_EQ(single.files.size(), OsxSizes.size());
  for (const char* env : {"VELMORA_THREADS=2", "VELMORA_THREADS=8", "env -u VELMORA_THREADS", "VELMORA_THREADS=junk"}) {
    const CliResult other = Cli(env, dir.File("photo.png"));
    EXPECT_EQ(other.status, 0) << env;
    EXPECT_EQ(other.out, single.out) << env;
    EXPECT_TRUE(other.files == single.files) << env;
  }
}

}  // namespace
}  // namespace velmora
