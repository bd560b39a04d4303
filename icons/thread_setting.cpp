#include "icons/thread_setting.h"

#include <cstdlib>
#include <string>
#include <thread>

#include "graphics/core/picture_threads.h"

namespace velmora {

namespace {

int ReadThreadSetting() {
  if (const char* text = std::getenv("VELMORA_THREADS"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end == '\0' && value >= 1) return value > 1024 ? 1024 : static_cast<int>(value);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace

int ConfiguredThreads() {
  static const int threads = ReadThreadSetting();
  return threads;
}

namespace {

// The picture readers run before generation (a picture is loaded, then its
// set generated), so the setting reaches them when the program starts.
[[maybe_unused]] const bool g_applied = [] {
  SetPictureThreads(ConfiguredThreads());
  return true;
}();

}  // namespace

}  // namespace velmora
