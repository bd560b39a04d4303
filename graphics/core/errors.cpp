#include "graphics/core/errors.h"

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
// message that is not empty.
void InnermostMessage(const std::exception& failure, std::string& found) {
  if (failure.what() != nullptr && failure.what()[0] != '\0') found = failure.what();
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
