#include "graphics/core/picture_threads.h"

#include <atomic>
#include <thread>

namespace velmora {

namespace {

// 0: not set, the number of cores applies.
constinit std::atomic<int> g_threads{0};

}  // namespace

int PictureThreads() {
  const int set = g_threads.load(std::memory_order_relaxed);
  if (set > 0) return set;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

void SetPictureThreads(int threads) { g_threads.store(threads < 1 ? 1 : threads, std::memory_order_relaxed); }

}  // namespace velmora
