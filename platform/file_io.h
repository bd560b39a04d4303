// File access with the operating system's error codes. The callers turn an
// error code into the failure kind and message that fit their use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

// The system's text for an error code, with trailing blanks, line breaks and
// full stops removed.
std::string SystemErrorText(int error);

// The absolute form of a file name: relative names are taken against the
// current folder, "." and ".." are resolved lexically (links are not followed).
std::string FullPath(std::string_view name);

// Reads from fd into buffer until at least `least` bytes (at most
// buffer.size()) have come or the file ends, retrying reads that a signal
// interrupted. got is the number of bytes read, also on failure. Returns 0,
// or the error code of the read that failed.
int ReadAtLeast(int fd, std::span<std::uint8_t> buffer, std::size_t least, std::size_t& got);

// Reads a whole regular file for loading. Returns 0, or the error code:
// EISDIR for a folder, EFBIG when the file is larger than maxBytes, ENODEV
// for anything that is not a regular file (a pipe or a device would block or
// never end).
int ReadWholeFile(const std::string& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& content);

// An output file, created or emptied when it is opened.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, or empties an existing one. Returns 0 or the error code.
  int Create(const std::string& name);
  // Writes all bytes, retrying short writes. Returns 0 or the error code.
  int Write(std::span<const std::uint8_t> bytes);
  // Closes the file; the close's own error (a delayed write error) is returned.
  int Close();
  // Closes (if open) and deletes the file, when it is a regular file.
  // Returns whether a file was deleted.
  bool Remove();

 private:
  int fd_ = -1;
  bool regular_ = false;
  std::string name_;
};

}  // namespace velmora::platform
