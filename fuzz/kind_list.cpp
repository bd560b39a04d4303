// Prints the registry of picture kinds for scripts/fuzz.sh, one kind a line:
// its name (the fuzz target and the regressions folder), the byte that
// selects it in the whole-path target's inputs, and the extensions of its
// sample files (those the load rules choose it by, then those of a kind
// found by content alone).
#include <cstdio>

#include "graphics/kinds.h"

int main() {
  const auto kinds = velmora::PictureKinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    std::printf("%.*s %zu", static_cast<int>(kinds[i].name.size()), kinds[i].name.data(), i);
    for (const auto extensions : {kinds[i].extensions, kinds[i].contentOnlyExtensions})
      for (const std::string_view ext : extensions) std::printf(" %.*s", static_cast<int>(ext.size()), ext.data());
    std::printf("\n");
  }
  return 0;
}
