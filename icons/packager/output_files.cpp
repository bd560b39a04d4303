#include "icons/packager/output_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "graphics/core/errors.h"
#include "graphics/picture.h"
#include "platform/file_io.h"

namespace velmora {

namespace {

std::string CreateError(const std::string& path, int error) {
  return "Cannot create file \"" + platform::FullPath(path) + "\". " + platform::SystemErrorText(error);
}

// A name for the temporary file: hidden, beside the target, with a random
// part so that two runs writing the same target never share one.
std::string TemporaryName(const std::string& path, std::mt19937_64& random) {
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
  return folder + "." + name + suffix;
}

}  // namespace

void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string temporary;
  std::FILE* file = nullptr;
  // "x" creates the file only if no file of that name exists; a name already
  // taken (almost impossible with 64 random bits) draws another.
  for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
    temporary = TemporaryName(path, random);
    errno = 0;
    file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr && errno != EEXIST) break;
  }
  if (file == nullptr) throw EFCreateError(CreateError(path, errno != 0 ? errno : EEXIST));

  int error = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) error = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    std::remove(temporary.c_str());
    throw EWriteError("Cannot write file \"" + platform::FullPath(path) + "\". " + platform::SystemErrorText(error) +
                      "; the file was left as it was");
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    std::remove(temporary.c_str());
    throw EFCreateError(CreateError(path, renameError));
  }
}

FileState CompareFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> existing;
  // A file longer than the expected content differs; it is not read.
  const int error = platform::ReadWholeFile(path, bytes.size(), existing);
  if (error == ENOENT) return FileState::Missing;
  if (error != 0) return FileState::Differs;
  return std::equal(existing.begin(), existing.end(), bytes.begin(), bytes.end()) ? FileState::Current
                                                                                  : FileState::Differs;
}

void MakeFolders(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    throw EFCreateError("Cannot create folder \"" + platform::FullPath(folder) + "\". " +
                        platform::SystemErrorText(ec.value()));
  }
}

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

}  // namespace velmora
