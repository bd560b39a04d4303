#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace velmora::platform {

std::string SystemErrorText(int error) {
  std::string text = std::strerror(error);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' ||
                           text.back() == '.' || text.back() == '\t'))
    text.pop_back();
  return text;
}

std::string FullPath(std::string_view name) {
  std::error_code ec;
  std::filesystem::path p(name);
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  if (ec) abs = p;
  std::string result = abs.lexically_normal().string();
  // Keep a trailing separator only where the name itself had one.
  if (result.size() > 1 && result.back() == '/' && !name.empty() && name.back() != '/') result.pop_back();
  return result;
}

int ReadAtLeast(int fd, std::span<std::uint8_t> buffer, std::size_t least, std::size_t& got) {
  got = 0;
  while (got < least) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;  // the end of the file
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int ReadWholeFile(const std::string& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& content) {
  // O_NONBLOCK: opening a pipe for reading must not wait for a writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = ENODEV;
  } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    error = EFBIG;
  }
  if (error == 0) {
    try {
      content.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
  }
  if (error == 0) {
    std::size_t done = 0;
    error = ReadAtLeast(fd, content, content.size(), done);
    if (done < content.size()) content.resize(done);  // the file shrank while it was read
  }
  ::close(fd);
  if (error != 0) content.clear();
  return error;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int OutputFile::Create(const std::string& name) {
  name_ = name;
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return errno;
  struct stat st {};
  regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  return 0;
}

int OutputFile::Write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

int OutputFile::Close() {
  if (fd_ < 0) return 0;
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc != 0 && errno != EINTR ? errno : 0;
}

bool OutputFile::Remove() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Only a regular file of ours is removed: a name that leads to a device
  // (say /dev/full) must survive a failed write.
  return regular_ && !name_.empty() && ::unlink(name_.c_str()) == 0;
}

}  // namespace velmora::platform
