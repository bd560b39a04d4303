#include "graphics/core/errors.h"

#include <new>

namespace velmora {

namespace {

const char* ZlibCodeText(int code) {
  switch (code) {
    case -6: return "incompatible version (-6)";
    case -5: return "buffer error (-5)";
    case -4: return "insufficient memory (-4)";
    case -3: return "data error (-3)";
    case -2: return "stream error (-2)";
    case -1: return "file error (-1)";
    default: return "data error (-3)";
  }
}

// Walks a chain built with std::throw_with_nested and remembers the innermost
// message that is not empty. An allocation that failed where no reader made
// a failure of its own of it (a 32-bit program's address space ends long
// before the largest picture's copies do) reads as the system being out of
// resources, not as the library's "std::bad_alloc".
void InnermostMessage(const std::exception& failure, std::string& found) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
    found = EOutOfResources::Message;
  else if (failure.what() != nullptr && failure.what()[0] != '\0')
    found = failure.what();
  try {
    std::rethrow_if_nested(failure);
  } catch (const std::exception& inner) {
    InnermostMessage(inner, found);
  } catch (...) {
  }
}

}  // namespace

EPNGZLIBError::EPNGZLIBError(int zlibCode)
    : EPNGError(std::string(Prefix) + ZlibCodeText(zlibCode)), code_(zlibCode) {}

std::string WithClosingPeriod(std::string text) {
  if (text.empty()) return text;
  // Any byte of a multi-byte UTF-8 sequence is >= 0x80, so a text ending in a
  // non-ASCII character always gets the period, as its code point is above U+002E.
  const auto last = static_cast<unsigned char>(text.back());
  if (last > 0x2E) text.push_back('.');
  return text;
}

std::string ErrorText(const std::exception& failure) {
  std::string found;
  InnermostMessage(failure, found);
  return WithClosingPeriod(std::move(found));
}

}  // namespace velmora
