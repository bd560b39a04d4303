// The instance guard's session folder under abuse by another user: when the
// runtime folder is unusable, the fallback folder in the shared temporary
// folder has a name anyone can predict. A folder, or a link, planted there
// by another user before the program starts must be refused, not used: its
// owner could otherwise hold the lock and read the requests.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/instance_guard.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs the session-folder lookup as "nobody" in a child process, without a
// runtime folder. Returns its error code (0 when a folder was taken), or -1
// when the child could not take that identity.
int SessionFolderAsNobody() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv("XDG_RUNTIME_DIR");
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
    std::string folder;
    ::_exit(platform::SessionFolder(folder) & 0x7F);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

TEST(GuardFolder, FolderOrLinkPlantedByAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  const std::string fallback = std::string(P_tmpdir) + "/velmora-" + std::to_string(kNobody);
  if (fs::exists(fs::symlink_status(fallback))) GTEST_SKIP() << fallback << " exists already; left alone";
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code e;
      fs::remove_all(path, e);
    }
  } cleanup{fallback};

  // A folder of root's, open to everybody.
  ASSERT_EQ(::mkdir(fallback.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(fallback.c_str(), 0777), 0);
  const int planted = SessionFolderAsNobody();
  if (planted == -1) GTEST_SKIP() << "cannot take another user's identity here";
  EXPECT_EQ(planted, EPERM);
  fs::remove(fallback);

  // A link to a folder that "nobody" may use, planted by root.
  const std::string target = fallback + "-target";
  Cleanup cleanTarget{target};
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::symlink(target.c_str(), fallback.c_str()), 0);
  EXPECT_EQ(SessionFolderAsNobody(), ENOTDIR);
  fs::remove(fallback);

  // Nothing planted: the user's own private folder is made and used.
  EXPECT_EQ(SessionFolderAsNobody(), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace velmora
