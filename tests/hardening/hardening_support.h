// Helpers of the hardening tests: damaging PNG files past their CRCs and
// measuring this process's memory. What every reader must do with a damaged
// file is the shared rule of tests/support/load_check.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::hardening {

// Recomputes the CRC of every whole chunk of a PNG file, so that a damaged
// byte reaches the chunk's parser instead of failing the CRC test. Stops at
// the first chunk whose length reaches past the end.
void RepairPngCrcs(std::vector<std::uint8_t>& png);

// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose
// shadow memory counts in the process's resident size.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VELMORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_TSAN 1
#endif
#endif
#ifdef VELMORA_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#ifdef VELMORA_TSAN
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// The peak resident memory of this process since the last ResetPeakMemory,
// in bytes; nothing when the system does not offer it or when the build
// runs under ThreadSanitizer (whose shadow memory hides what the code takes).
void ResetPeakMemory();
std::optional<std::uint64_t> PeakMemory();
std::optional<std::uint64_t> CurrentMemory();

}  // namespace velmora::hardening
