// std::filesystem paths of the program's names, which are UTF-8 text on
// every system (see file_io.h). On Linux a path is its name's bytes. On
// Windows std::filesystem takes and gives narrow text in the C library's
// code page, which cannot hold every name: there a path is made from, and
// read back as, UTF-16 text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace velmora::platform {

// The path of a UTF-8 name.
std::filesystem::path PathOf(std::string_view name);

// A path's name as UTF-8 text, with "/" between its parts (the generic form:
// what files the program writes name).
std::string TextOf(const std::filesystem::path& path);

// A name as the system shows it to its user: on Windows with "\" between its
// parts, on Linux as it is.
std::string ShownName(std::string_view name);

// The absolute path with "." and ".." resolved and every link on the way of
// its longest existing part followed (std::filesystem::weakly_canonical; on
// Windows also junctions and the other reparse points that stand for another
// name, which the system resolves here). On failure `error` is set.
std::filesystem::path ResolvedPath(const std::filesystem::path& path, std::error_code& error);

}  // namespace velmora::platform
