// The session services of the window without a display: the instance guard
// and the copy-data channel (wire format, limits, peer check, text rule).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/copy_data.h"
#include "platform/instance_guard.h"
#include "tests/support/test_support.h"

namespace velmora::platform {
namespace {

using test::TempDir;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied before the change, because setenv or
  // unsetenv may invalidate the pointer that getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    if (value != nullptr) ::setenv(name, value, 1); else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (hadOld_) ::setenv(name_, old_.c_str(), 1); else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one that was set to an empty string, so the destructor
  // unsets the first and restores the second.
  bool hadOld_ = false;
};

// ---- session folder -------------------------------------------------------

TEST(SessionFolder, UsesTheRuntimeFolderWhenItIsOurs) {
  TempDir dir;
  ScopedEnv env("XDG_RUNTIME_DIR", dir.Path().c_str());
  std::string folder;
  ASSERT_EQ(SessionFolder(folder), 0);
  EXPECT_EQ(folder, dir.Path());
}

// Runs each unusable value in turn: unset, empty, a relative path, and an absolute path that names
// a regular file. Each must still give success and a folder that exists.
TEST(SessionFolder, FallsBackToAPrivateFolderWhenTheRuntimeFolderIsUnusable) {
  TempDir dir;
  const std::string file = dir.File("not-a-folder");
  test::WriteFile(file, std::vector<std::uint8_t>{1});
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/run", file.c_str()}) {
    SCOPED_TRACE(value == nullptr ? "(unset)" : value);
    ScopedEnv env("XDG_RUNTIME_DIR", value);
    std::string folder;
    ASSERT_EQ(SessionFolder(folder), 0);
    // The effective user id is part of the name, so two users do not end up with the same fallback
    // folder.
    EXPECT_NE(folder.find("/velmora-" + std::to_string(::geteuid())), std::string::npos) << folder;
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the folder would fail the
    // S_ISDIR check even if it pointed to a directory.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// ---- instance guard -------------------------------------------------------

TEST(InstanceGuard, FirstAcquiresSecondIsRefused) {
  TempDir dir;
  EXPECT_EQ(AcquireInstanceGuard(dir.Path(), "Velmora"), GuardResult::Acquired);
  EXPECT_EQ(AcquireInstanceGuard(dir.Path(), "Velmora"), GuardResult::AlreadyRunning);
  // Another name is another guard.
  EXPECT_EQ(AcquireInstanceGuard(dir.Path(), "Other"), GuardResult::Acquired);
}

// Failed is kept apart from AlreadyRunning: here nobody holds the guard, the lock file just cannot
// be opened. The first call also shows that a missing folder is not created.
TEST(InstanceGuard, FailsWhenTheLockCannotBeMade) {
  TempDir dir;
  EXPECT_EQ(AcquireInstanceGuard(dir.File("missing"), "Velmora"), GuardResult::Failed);
  // A link in place of the lock file is not followed.
  ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("Velmora.lock").c_str()), 0);
  EXPECT_EQ(AcquireInstanceGuard(dir.Path(), "Velmora"), GuardResult::Failed);
}

// Waits for a child for at most ten seconds; -1 when it did not end.
int WaitExit(pid_t pid) {
  // 1000 polls with 10 ms between them make the ten seconds. WNOHANG keeps a stuck child from
  // hanging the whole test program; after the limit it is killed and reaped.
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    // A child ended by a signal counts as 128, which none of the children here use as an exit
    // code.
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

// Eight children block on the start pipe, then race for one guard and report the result as an exit
// code: 0 acquired, 1 already running, 2 failed. The hold pipe keeps a winner alive, since a guard
// freed too early would let a later copy acquire it as well.
TEST(InstanceGuard, CopiesStartedTogetherLetExactlyOneRun) {
  TempDir dir;
  int start[2], hold[2];
  ASSERT_EQ(::pipe(start), 0);
  ASSERT_EQ(::pipe(hold), 0);
  constexpr int kCopies = 8;
  std::vector<pid_t> children;
  for (int i = 0; i < kCopies; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // No byte is written to either pipe; closing the last write end is the signal. Each child must
    // therefore drop its inherited write ends, or its own copy would keep the reads from ever
    // seeing end of file.
    if (pid == 0) {
      ::close(start[1]);
      ::close(hold[1]);
      char c;
      (void)::read(start[0], &c, 1);  // all copies start at the same moment
      const GuardResult result = AcquireInstanceGuard(dir.Path(), "Velmora");
      if (result == GuardResult::Acquired) (void)::read(hold[0], &c, 1);  // keep running
      ::_exit(result == GuardResult::Acquired ? 0 : result == GuardResult::AlreadyRunning ? 1 : 2);
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  ::close(hold[0]);
  ::close(start[1]);
  // The refused copies end on their own; the one that runs waits for us.
  int refused = 0, running = 0, other = 0;
  std::vector<pid_t> left = children;
  // Stops once seven copies have ended, or after about ten seconds. If two copies had acquired the
  // guard, only six would end here, and both holders would still be in left to be counted below.
  for (int round = 0; round < 1000 && refused + other < kCopies - 1; ++round) {
    for (auto it = left.begin(); it != left.end();) {
      int status = 0;
      if (::waitpid(*it, &status, WNOHANG) == *it) {
        (WIFEXITED(status) && WEXITSTATUS(status) == 1 ? refused : other)++;
        // An ended child is already reaped, so it must leave the list; waiting for it again would
        // fail.
        it = left.erase(it);
      } else {
        ++it;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(hold[1]);
  // With the hold pipe closed, a holder reads end of file and exits with 0. Whatever ends
  // differently here, or has to be killed, counts as other.
  for (const pid_t pid : left) (WaitExit(pid) == 0 ? running : other)++;
  EXPECT_EQ(running, 1);
  EXPECT_EQ(refused, kCopies - 1);
  EXPECT_EQ(other, 0);
}

// The child does not release the guard itself and SIGKILL gives it no chance to clean up, so the
// last acquire succeeds only if the system drops the lock with the process.
TEST(InstanceGuard, IsReleasedWhenTheHolderIsKilled) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const char ok = AcquireInstanceGuard(dir.Path(), "Velmora") == GuardResult::Acquired ? 'y' : 'n';
    (void)::write(ready[1], &ok, 1);
    // Keeps the process, and with it the guard, alive until the signal arrives.
    for (;;) ::pause();
  }
  char ok = 0;
  // Blocks until the child has tried to acquire; without this the parent could take the guard
  // first.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_EQ(AcquireInstanceGuard(dir.Path(), "Velmora"), GuardResult::AlreadyRunning);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(AcquireInstanceGuard(dir.Path(), "Velmora"), GuardResult::Acquired);
}

// Three processes take part: the test, the holder, and the browser that the holder starts. The
// holder exits while the browser sleeps on, so a lock descriptor leaked through exec would still
// block the final acquire.
TEST(InstanceGuard, IsNotInheritedByProgramsTheHolderStarts) {
  // The window starts the browser; a browser that outlives the window must
  // not keep the next copy out.
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    if (AcquireInstanceGuard(dir.Path(), "Velmora") != GuardResult::Acquired) ::_exit(1);
    // A close-on-exec pipe tells when the browser has really started: until
    // its exec, the forked child still holds every descriptor.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) ::_exit(1);
    const pid_t browser = ::fork();
    if (browser == 0) {
      ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(started[1]);
    char c;
    // Nothing is ever written to this pipe. The read returns 0 when the browser's copy of the
    // write end closes, at its exec or at its exit if exec fails.
    while (::read(started[0], &c, 1) > 0) {
    }
    (void)::write(ready[1], &browser, sizeof browser);
    ::_exit(0);
  }
  pid_t browser = 0;
  ASSERT_EQ(::read(ready[0], &browser, sizeof browser), static_cast<ssize_t>(sizeof browser));
  // The holder must be gone before the next acquire, otherwise a refusal could come from the
  // holder itself and say nothing about the browser.
  EXPECT_EQ(WaitExit(holder), 0);
  EXPECT_EQ(AcquireInstanceGuard(dir.Path(), "Velmora"), GuardResult::Acquired);
  ::kill(browser, SIGKILL);
}

// ---- copy-data text rule ---------------------------------------------------

struct TextCase {
  const char* what;
  std::vector<std::uint8_t> data;
  // Held apart from data.size() so that a case can announce more or fewer bytes than it carries.
  std::uint32_t cbData;
  std::u16string expected;
};

// The text ends at whichever comes first: a NUL unit, cbData, or the bytes really held. Units are
// little-endian, so 0xFE 0x56 is U+56FE, and 0x3D 0xD8 0x00 0xDE is the surrogate pair D83D DE00,
// which is U+1F600. With cbData 5 only two whole units fit and the fifth byte is dropped.
TEST(CopyDataText, ReadsUpToTheFirstNulAndNeverPastCbData) {
  const std::vector<TextCase> cases = {
      {"name with NUL", {'a', 0, 'b', 0, 0, 0}, 6, u"ab"},
      {"cbData 0", {}, 0, u""},
      {"no NUL within cbData", {'a', 0, 'b', 0}, 4, u"ab"},
      {"odd last byte ignored", {'a', 0, 'b', 0, 'c'}, 5, u"ab"},
      {"NUL in the middle", {'a', 0, 0, 0, 'b', 0}, 6, u"a"},
      {"only a NUL", {0, 0}, 2, u""},
      {"one byte", {'a'}, 1, u""},
      {"non-ASCII units", {0xFE, 0x56, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}, 8, u"\u56FE\U0001F600"},
      {"cbData above the bytes held", {'a', 0}, 100, u"a"},
      {"cbData below the bytes held", {'a', 0, 'b', 0}, 2, u"a"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    CopyDataStruct request;
    request.cbData = c.cbData;
    request.data = c.data;
    EXPECT_EQ(CopyDataText(request), c.expected);
  }
}

TEST(CopyDataText, SenderEncodesUtf8AsUtf16LeWithNul) {
  const std::vector<std::uint8_t> expected = {'/', 0, 0xFE, 0x56, 0x3D, 0xD8, 0x00, 0xDE, 0, 0};
  EXPECT_EQ(Utf16LeWithNul("/\xE5\x9B\xBE\xF0\x9F\x98\x80"), expected);
  // Bytes that are not UTF-8 (a stray continuation, an overlong form, a cut
  // sequence) become U+FFFD each.
  EXPECT_EQ(Utf16LeWithNul("\x80"), (std::vector<std::uint8_t>{0xFD, 0xFF, 0, 0}));
  // Two bytes give two replacement characters, not one for the whole sequence; a decoder that
  // accepted the overlong form would produce a slash instead.
  EXPECT_EQ(Utf16LeWithNul("\xC0\xAF"), (std::vector<std::uint8_t>{0xFD, 0xFF, 0xFD, 0xFF, 0, 0}));
  EXPECT_EQ(Utf16LeWithNul("a\xE5\x9B"), (std::vector<std::uint8_t>{'a', 0, 0xFD, 0xFF, 0xFD, 0xFF, 0, 0}));
  EXPECT_EQ(Utf16LeWithNul(""), (std::vector<std::uint8_t>{0, 0}));
}

// ---- copy-data channel -----------------------------------------------------

bool WaitReadable(int fd) {
  // The ten-second limit turns a peer that sends nothing into a failed expectation instead of a
  // hang. End of file also counts as readable, which lets ServeOne notice a peer that closed
  // early.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 10000) == 1;
}

// Serves one connection: accepts, reads the whole request, answers.
CopyDataServer::AcceptResult ServeOne(CopyDataServer& server, CopyDataStruct& got,
                                      CopyDataConnection::State& state) {
  if (!WaitReadable(server.Fd())) return CopyDataServer::AcceptResult::Nothing;
  std::unique_ptr<CopyDataConnection> connection;
  const auto result = server.Accept(connection);
  // On Refused or Nothing, got and state keep the values the caller gave them.
  if (result != CopyDataServer::AcceptResult::Accepted) return result;
  state = connection->Read();
  while (state == CopyDataConnection::State::Reading && WaitReadable(connection->Fd())) state = connection->Read();
  // Only a complete request is copied out and answered. The connection is a local object, so a
  // broken one is dropped on return without a reply.
  if (state == CopyDataConnection::State::Complete) {
    got = connection->Request();
    connection->Reply(0);
  }
  return result;
}

TEST(CopyDataChannel, CarriesDwDataCbDataAndTheBytesAndAnswersZero) {
  TempDir dir;
  const std::string path = CopyDataSocketPath(dir.Path(), "Velmora");
  CopyDataServer server;
  ASSERT_EQ(server.Listen(path), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // only this user may connect

  // Covers an empty payload, an odd length that is not whole UTF-16 units, and a payload large
  // enough that it need not arrive in one piece.
  for (const std::size_t size : {std::size_t{0}, std::size_t{7}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    std::int64_t reply = -1;
    int error = -1;
    // The sender waits for the answer, so it needs its own thread while this one serves. Every
    // byte of the dwData value is different, which exposes swapped or truncated bytes.
    std::thread sender([&] { error = SendCopyData(path, 0x1122334455667788u, data, reply); });
    CopyDataStruct got;
    auto state = CopyDataConnection::State::Reading;
    // A plain expectation, not an assertion: returning before join would destroy a joinable thread
    // and end the program.
    EXPECT_EQ(ServeOne(server, got, state), CopyDataServer::AcceptResult::Accepted);
    sender.join();
    EXPECT_EQ(state, CopyDataConnection::State::Complete);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(reply, 0);
    EXPECT_EQ(got.dwData, 0x1122334455667788u);
    EXPECT_EQ(got.cbData, size);
    EXPECT_EQ(got.data, data);
  }
}

TEST(CopyDataChannel, RefusesAPeerOfAnotherUserUnread) {
  TempDir dir;
  const std::string path = CopyDataSocketPath(dir.Path(), "Velmora");
  CopyDataServer server;
  ASSERT_EQ(server.Listen(path), 0);
  // Allowing a different user id makes this process itself the foreign peer, so the test needs no
  // second account.
  server.SetAllowedUser(::geteuid() + 1);
  std::int64_t reply = -1;
  int error = 0;
  std::thread sender([&] {
    const auto data = Utf16LeWithNul("/x.png");
    error = SendCopyData(path, 0, data, reply);
  });
  CopyDataStruct got;
  auto state = CopyDataConnection::State::Reading;
  EXPECT_EQ(ServeOne(server, got, state), CopyDataServer::AcceptResult::Refused);
  sender.join();
  EXPECT_NE(error, 0);  // closed without an answer
  // The starting value is still there, so a failed send does not write a reply.
  EXPECT_EQ(reply, -1);
}

// Connects and sends raw bytes, then closes the sending side.
int RawPeer(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and one byte is held back, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  // Without MSG_NOSIGNAL, a server that had already closed would end the test program with
  // SIGPIPE.
  if (!bytes.empty()) (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  // Only the sending side is shut, so the caller can still receive on the descriptor, which it
  // must close.
  return fd;
}

TEST(CopyDataChannel, BadRequestsBreakTheConnectionWithoutAnAnswer) {
  TempDir dir;
  const std::string path = CopyDataSocketPath(dir.Path(), "Velmora");
  CopyDataServer server;
  ASSERT_EQ(server.Listen(path), 0);
  const std::uint32_t tooBig = kMaxCopyDataBytes + 1;
  // A request is eight bytes of dwData, four bytes of cbData with the lowest first, then the data.
  // The third case announces 10 bytes but carries 2. For 0xFFFFFFFF, adding the 12 header bytes in
  // 32 bits would wrap to 11, so the limit has to be checked on cbData itself.
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"closed before any byte", {}},
      {"header cut short", {1, 2, 3, 4, 5}},
      {"data cut short", {0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 'a', 0}},
      {"cbData above the limit",
       {0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(tooBig), static_cast<std::uint8_t>(tooBig >> 8),
        static_cast<std::uint8_t>(tooBig >> 16), static_cast<std::uint8_t>(tooBig >> 24)}},
      {"cbData 0xFFFFFFFF", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // No thread is needed here: the connection waits in the listen queue and the few bytes in the
    // socket buffer until ServeOne takes them.
    const int peer = RawPeer(path, bytes);
    ASSERT_GE(peer, 0);
    CopyDataStruct got;
    auto state = CopyDataConnection::State::Reading;
    // The peer is the same user, so accepting succeeds; the fault only shows while reading.
    EXPECT_EQ(ServeOne(server, got, state), CopyDataServer::AcceptResult::Accepted);
    EXPECT_EQ(state, CopyDataConnection::State::Broken);
    std::uint8_t answer[8];
    EXPECT_EQ(::recv(peer, answer, sizeof answer, 0), 0);  // closed, no answer
    ::close(peer);
  }
}

TEST(CopyDataChannel, SenderAndServerErrors) {
  TempDir dir;
  std::int64_t reply = 0;
  const std::vector<std::uint8_t> small = {0, 0};
  EXPECT_EQ(SendCopyData(dir.File("none.sock"), 0, small, reply), ENOENT);
  const std::vector<std::uint8_t> huge(kMaxCopyDataBytes + 1);
  // The path does not exist here either, yet the error is EMSGSIZE, so the size is checked before
  // any attempt to connect.
  EXPECT_EQ(SendCopyData(dir.File("none.sock"), 0, huge, reply), EMSGSIZE);

  CopyDataServer server;
  // A socket address holds a far shorter path than this one, and it must be reported, not cut. The
  // same server object listens successfully below, so a failed Listen leaves it usable.
  EXPECT_EQ(server.Listen(dir.Path() + "/" + std::string(200, 'x') + ".sock"), ENAMETOOLONG);
  // A socket file left by a killed copy is replaced.
  const std::string path = CopyDataSocketPath(dir.Path(), "Velmora");
  {
    CopyDataServer first;
    ASSERT_EQ(first.Listen(path), 0);
    // The second hard link keeps the socket file on disk whatever happens to its first name when
    // the server goes away.
    ASSERT_EQ(::link(path.c_str(), dir.File("stale").c_str()), 0);
  }
  // Puts the old socket file back under the real name with nobody listening behind it. A plain
  // bind would fail there with EADDRINUSE.
  ASSERT_EQ(::rename(dir.File("stale").c_str(), path.c_str()), 0);
  ASSERT_EQ(server.Listen(path), 0);
}

}  // namespace
}  // namespace velmora::platform
