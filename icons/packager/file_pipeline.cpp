#include "icons/packager/file_pipeline.h"

#include "graphics/core/picture_threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace velmora {

namespace {

// How far the helpers may run ahead of the file in use: no file but the
// next one is started while the made but unused files hold this many bytes.
// Enough that a long file in use (a container of every size) does not keep
// the helpers idle.
constexpr std::size_t kMaxBytesAhead = 16u << 20;

// How many pixels the helpers may be making at once: but for the file the
// run waits for, a file is started only while it and the files being made
// stay within this, or when none is being made. Each file being made holds
// its picture and its filter's and encoder's work, a web startup image
// (2048 x 2732 px) some 50 MiB.
constexpr std::uint64_t kMaxPixelsMaking = std::uint64_t{16} << 20;

// What the helpers made of one file.
struct Made {
  std::optional<Bytes> bytes;
  std::exception_ptr failure;
  bool Done() const { return bytes.has_value() || failure != nullptr; }
};

class Pipeline {
 public:
  Pipeline(std::span<const PlannedFile> files, int threads)
      : files_(files), made_(files.size()), started_(files.size(), false), byWork_(files.size()),
        limit_(files.size()) {
    // The longest files first, so that the last one to finish is a short
    // one; plan order among equals.
    std::iota(byWork_.begin(), byWork_.end(), std::size_t{0});
    std::stable_sort(byWork_.begin(), byWork_.end(),
                     [&](std::size_t a, std::size_t b) { return files_[a].pixels > files_[b].pixels; });
    helpers_.reserve(static_cast<std::size_t>(threads));
    try {
      for (int i = 0; i < threads; ++i) helpers_.emplace_back([this] { Help(); });
    } catch (...) {
      Stop();
      throw;
    }
  }
  ~Pipeline() { Stop(); }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // File i's content, or its failure, once made; files are taken in order.
  Bytes Take(std::size_t i) {
    Made made;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [&] { return made_[i].Done(); });
      made = std::move(made_[i]);
      if (made.bytes) held_ -= made.bytes->size();
      taken_ = i + 1;
    }
    room_.notify_all();
    if (made.failure) std::rethrow_exception(made.failure);
    return std::move(*made.bytes);
  }

 private:
  // The file a helper starts next, if any: the one to be taken next when it
  // is not started yet (the run waits for it, so it goes before any limit),
  // otherwise the longest unstarted file within the limits.
  std::optional<std::size_t> NextLocked() const {
    if (taken_ < limit_ && !started_[taken_]) return taken_;
    if (held_ >= kMaxBytesAhead) return std::nullopt;
    for (const std::size_t i : byWork_)
      if (i >= taken_ && i < limit_ && !started_[i] &&
          (making_ == 0 || making_ + files_[i].pixels <= kMaxPixelsMaking))
        return i;
    return std::nullopt;
  }

  // A helper: makes files until none is left to start. A failure ends the
  // starting of files after the one that failed (they are never used); the
  // ones before it are still made, since the run uses them first.
  void Help() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      std::optional<std::size_t> next;
      room_.wait(lock, [&] { return stopped_ || AllStartedLocked() || (next = NextLocked()).has_value(); });
      if (!next) return;
      const std::size_t i = *next;
      started_[i] = true;
      making_ += files_[i].pixels;
      lock.unlock();
      Made made;
      try {
        made.bytes = files_[i].content();
      } catch (...) {
        made.failure = std::current_exception();
      }
      lock.lock();
      making_ -= files_[i].pixels;
      if (made.failure) limit_ = std::min(limit_, i + 1);
      if (made.bytes) held_ += made.bytes->size();
      made_[i] = std::move(made);
      done_.notify_all();
      room_.notify_all();
    }
  }

  // Whether every file the run may still use is started.
  bool AllStartedLocked() const {
    for (std::size_t i = taken_; i < limit_; ++i)
      if (!started_[i]) return false;
    return true;
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    room_.notify_all();
    for (std::thread& helper : helpers_)
      if (helper.joinable()) helper.join();
  }

  std::span<const PlannedFile> files_;
  std::vector<Made> made_;
  std::vector<bool> started_;
  std::vector<std::size_t> byWork_;  // file indices, longest first
  std::mutex mutex_;
  std::condition_variable done_, room_;
  std::size_t taken_ = 0;
  std::size_t limit_;     // files from here on are not started (one failed before)
  std::size_t held_ = 0;  // bytes made and not yet taken
  std::uint64_t making_ = 0;  // pixels of the files being made
  bool stopped_ = false;
  std::vector<std::thread> helpers_;
};

// The helpers of a run whose files are all quick to make. More make them
// little faster (the renderer's shared pictures and the file in use pace
// them) but each holds a large icon's work. Measured on 15 cores: every
// package of a 1024 photograph took 0.14 s and 90 MiB with 15 helpers,
// 0.29 s and 63 MiB with 3; a sync of Tauri and Capacitor targets with
// splash screens 0.20 s and 277 MiB with 15, 0.55 s and 83 MiB with 3.
// Long files (the optimizer's, seconds each) keep every thread: with 4
// helpers, --optimize took twice as long.
constexpr int kQuickFileHelpers = 3;

}  // namespace

int FileHelpers(bool slowFiles) {
  const int threads = PictureThreads();
  return slowFiles ? threads : std::min(threads, kQuickFileHelpers);
}

void MakeInOrder(std::span<const PlannedFile> files, int threads,
                 const std::function<void(const PlannedFile&, Bytes)>& use) {
  if (threads <= 1 || files.size() <= 1) {
    for (const PlannedFile& file : files) use(file, file.content());
    return;
  }
  Pipeline pipeline(files, threads);
  for (std::size_t i = 0; i < files.size(); ++i) use(files[i], pipeline.Take(i));
}

}  // namespace velmora
