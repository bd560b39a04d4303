#include "tests/hardening/hardening_support.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>

namespace velmora::hardening {

namespace {

std::optional<std::uint64_t> StatusField(const char* field) {
  // ThreadSanitizer keeps several bytes of shadow for every byte touched, so
  // the resident size says nothing of what the code itself takes.
  if (kThreadSanitizer) return std::nullopt;
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::stoull(line.substr(n)) * 1024;  // "NNN kB"
  }
  return std::nullopt;
}

}  // namespace

void RepairPngCrcs(std::vector<std::uint8_t>& png) {
  std::size_t at = 8;
  while (png.size() >= at + 12) {
    const std::uint64_t length = (std::uint64_t{png[at]} << 24) | (std::uint64_t{png[at + 1]} << 16) |
                                 (std::uint64_t{png[at + 2]} << 8) | png[at + 3];
    if (length > png.size() - at - 12) break;
    const std::size_t crcAt = at + 8 + static_cast<std::size_t>(length);
    const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i) png[crcAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at = crcAt + 4;
  }
}

void ResetPeakMemory() {
  // Writing 5 to clear_refs resets the peak resident size (Linux 4.0 on).
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::optional<std::uint64_t> PeakMemory() { return StatusField("VmHWM:"); }
std::optional<std::uint64_t> CurrentMemory() { return StatusField("VmRSS:"); }

}  // namespace velmora::hardening
