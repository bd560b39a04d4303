// File access with the operating system's error codes. The callers turn an
// error code into the failure kind and message that fit their use.
//
// Error codes are the system's own: errno values on Linux, GetLastError()
// values on Windows. Names are UTF-8 text on both; the Windows build turns
// them into UTF-16 for the wide file API, so any Windows name works.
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

// Whether an error code says that the file does not exist (on Windows also:
// a folder on its way does not exist).
bool IsNotFound(int error);

// The absolute form of a file name as the system forms it: relative names
// are taken against the current folder, "." and ".." are resolved lexically
// (links are not followed).
std::string FullPath(std::string_view name);

// A regular file opened for reading; other programs may read it, not write
// it, while it is open.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the file. Returns 0, or the error code: the system's own, or for
  // a folder, anything that is not a regular file (a pipe or a device would
  // block or never end) and a file larger than maxBytes the codes of
  // kIsFolder, kNotRegularFile and kTooLarge below.
  int Open(const std::string& name, std::uint64_t maxBytes);
  // The file's size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Moves the read position. Returns 0 or the error code.
  int Seek(std::uint64_t position);
  // Reads into buffer until at least `least` bytes (at most buffer.size())
  // have come or the file ends, retrying reads that a signal interrupted.
  // got is the number of bytes read, also on failure. Returns 0, or the
  // error code of the read that failed.
  int ReadAtLeast(std::span<std::uint8_t> buffer, std::size_t least, std::size_t& got);

  // The codes Open gives for files it refuses.
  static const int kIsFolder;
  static const int kNotRegularFile;
  static const int kTooLarge;
  // The code ReadWholeFile gives when the memory for the content cannot be had.
  static const int kNoMemory;

 private:
  void Close();
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::uint64_t size_ = 0;
};

// Reads a whole regular file for loading, refusing what InputFile::Open
// refuses. Returns 0 or the error code.
int ReadWholeFile(const std::string& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& content);

// The same for a text file: its bytes as a string.
inline int ReadWholeText(const std::string& name, std::uint64_t maxBytes, std::string& text) {
  std::vector<std::uint8_t> content;
  const int error = ReadWholeFile(name, maxBytes, content);
  if (error == 0) text.assign(content.begin(), content.end());
  return error;
}

// An output file: opened for reading and writing, shared with no other
// program while it is open.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, or empties an existing one. Returns 0 or the error code.
  int Create(const std::string& name);
  // Creates the file only when no file of that name exists (else the error
  // code that IsAlreadyThere recognises). Returns 0 or the error code.
  int CreateNew(const std::string& name);
  // Writes all bytes, retrying short writes. Returns 0 or the error code.
  int Write(std::span<const std::uint8_t> bytes);
  // Closes the file; the close's own error (a delayed write error) is returned.
  int Close();
  // Closes (if open) and deletes the file, when it is a regular file.
  // Returns whether a file was deleted.
  bool Remove();

  // Whether CreateNew failed because the name is taken.
  static bool IsAlreadyThere(int error);

 private:
  int Open(const std::string& name, bool mustBeNew);
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool regular_ = false;
  std::string name_;
};

// Gives file `from` the name `to`, replacing a file of that name in one step.
// Returns 0 or the error code.
int RenameReplacing(const std::string& from, const std::string& to);

// Deletes a file. Returns 0 or the error code.
int RemoveFile(const std::string& name);

// Creates a folder and the folders above it that are missing. Returns 0 or
// the error code.
int MakeFolders(const std::string& folder);

// Where a file name's folder part ends, for placing files beside it: the
// length of the name up to and including its last folder separator ("/" on
// Linux; "\", "/" or a drive's ":" on Windows), 0 when it has none.
std::size_t FolderPartLength(std::string_view name);

}  // namespace velmora::platform
