// The packager on several threads: files made side by side and used in plan
// order, failures where a one-by-one run would stop, the renderer's caches
// shared between threads, and whole runs that write the same bytes whatever
// the thread count. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "icons/packager/file_pipeline.h"
#include "icons/packager/icon_renderer.h"
#include "icons/packager/png_rgba_writer.h"
#include "tests/icons/packager/packager_support.h"

namespace velmora {
namespace {

// Files whose contents are their index, made in a time that falls with the
// index (so the helpers finish them out of order), the largest planned last.
std::vector<PlannedFile> NumberedFiles(int count, int failAt, std::atomic<int>* made) {
  std::vector<PlannedFile> files;
  for (int i = 0; i < count; ++i)
    files.push_back({std::to_string(i),
                     [i, count, failAt, made] {
                       std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - i)));
                       if (i == failAt) throw std::runtime_error("file " + std::to_string(i));
                       if (made != nullptr) ++*made;
                       return Bytes{static_cast<std::uint8_t>(i)};
                     },
                     static_cast<std::uint64_t>(i)});
  return files;
}

TEST(MakeInOrder, UsesEveryFileInPlanOrderAndStopsAtTheFirstFailure) {
  struct Case {
    int threads, count, failAt;  // failAt -1: no failure
  };
  const Case cases[] = {{1, 20, -1}, {2, 20, -1}, {8, 40, -1}, {1, 20, 7}, {2, 20, 7},
                        {8, 40, 0},  {8, 40, 39}, {3, 1, -1},  {4, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", files " + std::to_string(c.count) + ", failure at " +
                 std::to_string(c.failAt));
    const std::vector<PlannedFile> files = NumberedFiles(c.count, c.failAt, nullptr);
    std::vector<std::string> used;
    const std::thread::id caller = std::this_thread::get_id();
    const auto use = [&](const PlannedFile& file, Bytes bytes) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
      EXPECT_EQ(bytes, Bytes{static_cast<std::uint8_t>(std::stoi(file.path))});
      used.push_back(file.path);
    };
    std::string failure;
    try {
      MakeInOrder(files, c.threads, use);
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
    const int usedCount = c.failAt < 0 ? c.count : c.failAt;
    ASSERT_EQ(used.size(), static_cast<std::size_t>(usedCount));
    for (int i = 0; i < usedCount; ++i) EXPECT_EQ(used[static_cast<std::size_t>(i)], std::to_string(i));
    EXPECT_EQ(failure, c.failAt < 0 ? "" : "file " + std::to_string(c.failAt));
  }
}

TEST(MakeInOrder, AFailureInUseStopsTheRunAndLeavesNoHelperRunning) {
  std::atomic<int> made{0};
  const std::vector<PlannedFile> files = NumberedFiles(200, -1, &made);
  int used = 0;
  EXPECT_THROW(MakeInOrder(files, 4,
                           [&](const PlannedFile&, Bytes) {
                             if (++used == 3) throw std::runtime_error("disk full");
                           }),
               std::runtime_error);
  EXPECT_EQ(used, 3);
  // Every helper has ended: nothing is made after the call returns.
  const int afterwards = made.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(made.load(), afterwards);
  EXPECT_LT(afterwards, 200);
}

TEST(MakeInOrder, HoldsABoundedAmountOfMadeButUnusedBytes) {
  // 64 files of 1 MiB, the first one slow: the helpers may run ahead while
  // the run waits for it, but only so far.
  constexpr std::size_t kFile = 1u << 20;
  std::mutex mutex;
  std::size_t held = 0, mostHeld = 0;
  std::vector<PlannedFile> files;
  for (int i = 0; i < 64; ++i)
    files.push_back({std::to_string(i),
                     [&, i] {
                       if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
                       const std::lock_guard<std::mutex> lock(mutex);
                       held += kFile;
                       mostHeld = std::max(mostHeld, held);
                       return Bytes(kFile);
                     },
                     IconPixels(64 - i)});
  MakeInOrder(files, 4, [&](const PlannedFile&, Bytes) {
    const std::lock_guard<std::mutex> lock(mutex);
    held -= kFile;
  });
  EXPECT_EQ(held, 0u);
  EXPECT_LE(mostHeld, 24 * kFile);  // the 16 MiB allowance and a file on each helper
  EXPECT_GE(mostHeld, 8 * kFile);   // and the helpers did run ahead
}

TEST(IconRenderer, ThreadsAskingForTheSameIconsShareOneMaking) {
  const RgbaImage master = test::LogoMaster(96);
  class CountingSource : public PictureSource {
   public:
    explicit CountingSource(const RgbaImage& picture) : picture_(picture) {}
    RgbaImage Render(int k) override {
      ++renders;
      return Resample(picture_, k, k, ResampleFilter::Lanczos);
    }
    std::atomic<int> renders{0};

   private:
    const RgbaImage& picture_;
  };
  CountingSource shared(master), alone(master);
  IconRenderer sharedRenderer(shared), aloneRenderer(alone);
  const int sizes[] = {16, 24, 32, 48, 64, 96};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i) {
        const int n = sizes[(i + t) % 6];
        sharedRenderer.IconPng(n, 10, kWhite);
        sharedRenderer.Icon(n, 0, std::nullopt);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(shared.renders.load(), 12);  // one per picture edge: six with padding, six without
  for (const int n : sizes) {
    EXPECT_EQ(sharedRenderer.IconPng(n, 10, kWhite), aloneRenderer.IconPng(n, 10, kWhite)) << n;
    EXPECT_EQ(sharedRenderer.Picture(n).pixels, aloneRenderer.Picture(n).pixels) << n;
  }
}

TEST(IconRenderer, AFailedMakingIsNotKeptAndAWaitingThreadMakesItAgain) {
  // The first render fails after a while, so the other threads are waiting
  // for it; one of them then makes the picture, and the rest share it.
  class FailingOnce : public PictureSource {
   public:
    RgbaImage Render(int k) override {
      if (++renders == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        throw std::runtime_error("first render");
      }
      return test::LogoMaster(k);
    }
    std::atomic<int> renders{0};
  };
  FailingOnce source;
  IconRenderer renderer(source);
  std::atomic<int> failures{0}, pictures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      try {
        if (renderer.Picture(32).width == 32) ++pictures;
      } catch (const std::runtime_error&) {
        ++failures;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 1);
  EXPECT_EQ(pictures.load(), 3);
  EXPECT_EQ(source.renders.load(), 2);
}

TEST(PackagerCli, EveryPackageIsTheSameWhateverTheThreadCount) {
  test::TempDir dir;
  test::WriteFile(dir.File("logo.png"), test::RgbaPng(test::LogoMaster(300)));
  const std::string packages =
      "--filter lanczos --ico a.ico --icns a.icns --android android --ios ios --ios-legacy --web web "
      "--msix msix --linux linux --name app ../logo.png";
  std::string listing[2];
  int run = 0;
  for (const char* threads : {"1", "4"}) {
    const std::string out = "out" + std::string(threads);
    const test::ProcessResult r = test::RunShell("mkdir " + out + " && cd " + out + " && VELMORA_THREADS=" + threads +
                                                     " " + test::Quote(VELMORA_BINARY_DIR "/cli/velmora-cli") +
                                                     " " + packages + " 2>&1",
                                                 dir.Path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    listing[run++] = r.out.substr(0, r.out.rfind("velmora-cli: wrote"));
  }
  EXPECT_EQ(listing[0], listing[1]);  // the files, listed in plan order
  const test::ProcessResult diff = test::RunShell("diff -r out1 out4", dir.Path());
  EXPECT_EQ(diff.status, 0) << diff.out;
  EXPECT_GT(std::count(listing[0].begin(), listing[0].end(), '\n'), 100);
}

}  // namespace
}  // namespace velmora
