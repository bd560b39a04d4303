// How the tests judge loading a file as a picture kind, in two strengths.
//
// LoadOutcome tells what one load ends with, for tests that expect a given
// result. CheckLoad is the rule every damaged or hostile file must meet: it
// loads, or it fails with a failure the kind describes (its row of the
// registry of picture kinds, graphics/kinds.h; a picture above the size
// limits for any kind) that leaves the picture empty, never with another
// exception, a crash or a hang; a picture that loads draws at 16 and 48
// without fault, and loading it again gives the same pixels (a reader that
// draws from memory it never wrote gives different pixels from run to run).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/core/errors.h"
#include "graphics/kinds.h"

namespace velmora::test {

// "ok", or the failure's class and message: "too large: ...",
// "read error: ...", "invalid: ..." (EInvalidGraphic and the PNG reader's
// failures). Any other exception escapes. A failed load must leave the
// picture empty (checked here).
std::string LoadOutcome(PictureKind kind, std::span<const std::uint8_t> bytes);

// Whether a failure is one the kind describes for a file it cannot read.
bool IsDescribedFailure(PictureKind kind, const Exception& failure);

struct LoadCheck {
  bool loaded = false;
  int width = 0, height = 0;  // of the picture that loaded
  // Empty when the bytes loaded and drew soundly or failed as the kind
  // describes; else what went wrong.
  std::string problem;
};
LoadCheck CheckLoad(PictureKind kind, std::span<const std::uint8_t> bytes);

}  // namespace velmora::test
