#include "platform/instance_guard.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velmora::platform {

namespace {

// A folder that only this user can reach: a real folder (not a link), owned
// by the user, with no permissions for group or others when `private_` is
// asked for.
int CheckOwnFolder(const std::string& path, bool private_) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != ::geteuid()) return EPERM;
  if (private_ && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) return EPERM;
  return 0;
}

}  // namespace

int SessionFolder(std::string& folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && CheckOwnFolder(runtime, false) == 0) {
    folder = runtime;
    return 0;
  }
  // P_tmpdir is the system's temporary folder; the uid in the name keeps the
  // users apart, and the checks below keep another user from planting it.
  const std::string fallback = std::string(P_tmpdir) + "/velmora-" + std::to_string(::geteuid());
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  if (const int error = CheckOwnFolder(fallback, true); error != 0) return error;
  folder = fallback;
  return 0;
}

GuardResult AcquireInstanceGuard(const std::string& folder, std::string_view name) {
  const std::string path = folder + "/" + std::string(name) + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return GuardResult::Failed;
  // flock locks belong to the open file description: the lock is atomic
  // between racing starters, and a second open in this process conflicts too.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? GuardResult::AlreadyRunning : GuardResult::Failed;
  }
  // fd stays open until the process ends: the kernel then releases the lock.
  return GuardResult::Acquired;
}

}  // namespace velmora::platform
