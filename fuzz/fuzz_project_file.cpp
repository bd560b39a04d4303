// Fuzz target of the project file reader: any text is read or refused with
// a ProjectFileError, never a crash, a hang or another failure.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "projects/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    velmora::projects::ReadProjectFile(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const velmora::projects::ProjectFileError&) {
  }
  return 0;
}
