// Paths on Linux: a name's bytes, links resolved by the C++ library.
#include "platform/paths.h"

namespace velmora::platform {

std::filesystem::path PathOf(std::string_view name) { return std::filesystem::path(std::string(name)); }

std::string TextOf(const std::filesystem::path& path) { return path.generic_string(); }

std::string ShownName(std::string_view name) { return std::string(name); }

std::filesystem::path ResolvedPath(const std::filesystem::path& path, std::error_code& error) {
  return std::filesystem::weakly_canonical(path, error);
}

}  // namespace velmora::platform
