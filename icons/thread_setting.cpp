#include "icons/thread_setting.h"

#include <cstdlib>
#include <thread>

namespace velmora {

int ReadThreadSetting() {
  if (const char* text = std::getenv("VELMORA_THREADS"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end == '\0' && value >= 1) return value > 1024 ? 1024 : static_cast<int>(value);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace velmora
