// What the hardening tests ask of every reader: a file loads, or it fails
// with a failure kind the user is told about (velmora::Exception and, for
// each picture kind, the kinds it describes), never with another exception,
// a crash or a hang; a picture that loads draws at 16 and 48 without fault,
// and loading it again gives the same pixels (a reader that draws from
// memory it never wrote gives different pixels from run to run).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/picture.h"

namespace velmora::hardening {

struct Outcome {
  bool loaded = false;
  // Empty when the bytes loaded and drew soundly or failed with a described
  // kind; else what went wrong.
  std::string problem;
};
Outcome Check(PictureKind kind, std::span<const std::uint8_t> bytes);

// Recomputes the CRC of every whole chunk of a PNG file, so that a damaged
// byte reaches the chunk's parser instead of failing the CRC test. Stops at
// the first chunk whose length reaches past the end.
void RepairPngCrcs(std::vector<std::uint8_t>& png);

// The picture kind of a folder of tests/data/regressions ("png", "bmp",
// "ico", "metafile", "content"), or nothing for "whole_path", whose files start
// with a byte that picks the kind as the whole-path fuzz target does.
std::optional<PictureKind> KindOfFolder(const std::string& folder);
PictureKind KindOfSelector(std::uint8_t selector);

// The peak resident memory of this process since the last ResetPeakMemory,
// in bytes; nothing when the system does not offer it.
void ResetPeakMemory();
std::optional<std::uint64_t> PeakMemory();
std::optional<std::uint64_t> CurrentMemory();

}  // namespace velmora::hardening
