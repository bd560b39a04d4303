// The copy-data channel as the window serves it (from the event loop, no
// display needed), under abuse: a flood of requests, peers that stall in
// the middle of a request, announcements of the largest data, a peer of
// another user. The window must stay responsive between requests, read
// nothing from refused peers and hold bounded memory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/copy_data.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"
#include "ui/copy_data_service.h"

namespace velmora {
namespace {

using platform::CopyDataStruct;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "test_hardening_channel";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Runs the event loop until done() or, as a guard against a hang, until
// 30 seconds have passed. Returns done().
bool ServeUntil(const std::function<bool()>& done) {
  App();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

// One turn of the event loop: what has arrived is handled.
void Turn() {
  App();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A peer that connects and sends the bytes given, then keeps its end open.
class RawPeer {
 public:
  RawPeer(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected_ && !bytes.empty()) (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  ~RawPeer() { ::close(fd_); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  bool Connected() const { return connected_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

std::vector<std::uint8_t> Header(std::uint32_t cbData) {
  std::vector<std::uint8_t> h(12, 0);
  for (int i = 0; i < 4; ++i) h[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(cbData >> (8 * i));
  return h;
}

class Channel : public testing::Test {
 protected:
  void SetUp() override {
    App();
    path_ = platform::CopyDataSocketPath(dir_.Path(), "Velmora");
    ASSERT_EQ(service_.Listen(path_), 0);
  }

  // Sends a request from another thread, as velmora-send does; the result
  // is the sender's error code (0 when answered).
  struct Sent {
    std::atomic<bool> done{false};
    int error = -1;
    std::int64_t answer = -1;
    std::thread thread;
  };
  void Send(Sent& sent, const std::string& name) {
    sent.thread = std::thread([this, &sent, name] {
      sent.error = platform::SendCopyData(path_, 7, platform::Utf16LeWithNul(name), sent.answer);
      sent.done = true;
    });
  }

  test::TempDir dir_;
  std::string path_;
  std::vector<std::u16string> names_;
  std::size_t mostPending_ = 0;
  ui::CopyDataService service_{[this](const CopyDataStruct& request) {
    names_.push_back(platform::CopyDataText(request));
    mostPending_ = std::max(mostPending_, service_.PendingConnections());
  }};
};

TEST_F(Channel, FloodOfRequestsIsServedOneByOne) {
  constexpr int kSenders = 8, kEach = 40;
  std::atomic<int> answered{0}, failed{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      for (int i = 0; i < kEach; ++i) {
        std::int64_t answer = -1;
        const int error = platform::SendCopyData(
            path_, 0, platform::Utf16LeWithNul("/art/" + std::to_string(s) + "-" + std::to_string(i) + ".png"), answer);
        (error == 0 && answer == 0 ? answered : failed)++;
      }
    });
  }
  EXPECT_TRUE(ServeUntil([&] { return answered + failed == kSenders * kEach; }));
  for (std::thread& t : senders) t.join();
  EXPECT_EQ(answered, kSenders * kEach);
  EXPECT_EQ(names_.size(), static_cast<std::size_t>(kSenders * kEach));
  EXPECT_LE(mostPending_, static_cast<std::size_t>(kSenders));
  EXPECT_EQ(service_.PendingConnections(), 0u);
}

TEST_F(Channel, StalledPeersDoNotHoldUpOthers) {
  // Half a header, a whole header with half the data, a header of the
  // largest data and nothing after it: none of them ever completes.
  std::vector<std::unique_ptr<RawPeer>> stalled;
  std::vector<std::uint8_t> halfData = Header(100);
  halfData.resize(12 + 50, 'a');
  for (const auto& bytes : {std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}, halfData, Header(platform::kMaxCopyDataBytes)}) {
    stalled.push_back(std::make_unique<RawPeer>(path_, bytes));
    ASSERT_TRUE(stalled.back()->Connected());
  }
  ASSERT_TRUE(ServeUntil([&] { return service_.PendingConnections() == stalled.size(); }));

  Sent sent;
  Send(sent, "/art/app.png");
  EXPECT_TRUE(ServeUntil([&] { return sent.done.load(); }));
  sent.thread.join();
  EXPECT_EQ(sent.error, 0);
  EXPECT_EQ(sent.answer, 0);
  EXPECT_EQ(names_, std::vector<std::u16string>{u"/art/app.png"});

  stalled.clear();  // the stalled peers give up: their connections end
  EXPECT_TRUE(ServeUntil([&] { return service_.PendingConnections() == 0; }));
  EXPECT_EQ(names_.size(), 1u);
}

TEST_F(Channel, AnnouncedDataIsBoundedInSizeAndNumber) {
  // Each announcement of the largest data may cost its 1 MiB; above the
  // largest nothing is allocated and the peer is dropped at once; beyond
  // the number of pending connections the service takes no more.
  const std::optional<std::uint64_t> before = hardening::CurrentMemory();
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < 100; ++i) {
    const bool tooBig = i % 2 == 1;
    peers.push_back(std::make_unique<RawPeer>(path_, Header(tooBig ? platform::kMaxCopyDataBytes + 1 : platform::kMaxCopyDataBytes)));
    Turn();
  }
  ServeUntil([&] { return service_.PendingConnections() >= 32; });
  EXPECT_LE(service_.PendingConnections(), 32u);
  const std::optional<std::uint64_t> after = hardening::CurrentMemory();
  if (before && after) {
    EXPECT_LT(*after, *before + 64 * (std::uint64_t{1} << 20));
  }
  EXPECT_TRUE(names_.empty());
  peers.clear();
  EXPECT_TRUE(ServeUntil([&] { return service_.PendingConnections() == 0; }));
}

// Peers that stall in the middle of a request may take every place; a new
// sender then takes the place of the one that has waited longest, so it is
// still served.
TEST_F(Channel, StalledPeersCannotLockOutOtherSenders) {
  std::vector<std::unique_ptr<RawPeer>> stalled;
  for (int i = 0; i < 40; ++i) {
    stalled.push_back(std::make_unique<RawPeer>(path_, std::vector<std::uint8_t>{1, 2, 3}));
    Turn();
  }
  Sent sent;
  Send(sent, "/art/app.png");
  EXPECT_TRUE(ServeUntil([&] { return sent.done.load(); }));
  sent.thread.join();
  EXPECT_EQ(sent.error, 0) << std::strerror(sent.error);
  EXPECT_EQ(names_, std::vector<std::u16string>{u"/art/app.png"});
}

// A peer of another user: as root, a child process takes the identity of
// "nobody". The socket's mode keeps it out; with the mode opened up, the
// peer check refuses it without reading its request.
TEST_F(Channel, PeerOfAnotherUserGetsNothingAndIsNotRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user; the peer check itself is tested with SetAllowedUser";
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  // Exit codes of the child: 10 connect refused by the socket's mode,
  // 11 connection closed without an answer, 12 answered, 3 no identity.
  const auto runAsNobody = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      std::int64_t answer = -1;
      const int error = platform::SendCopyData(path_, 0, platform::Utf16LeWithNul("/x.png"), answer);
      ::_exit(error == EACCES ? 10 : error != 0 ? 11 : 12);
    }
    int status = 0;
    ServeUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const int closedMode = runAsNobody();
  if (closedMode == 3) GTEST_SKIP() << "cannot take another user's identity here";
  EXPECT_EQ(closedMode, 10);
  ASSERT_EQ(::chmod(path_.c_str(), 0666), 0);
  EXPECT_EQ(runAsNobody(), 11);
  EXPECT_TRUE(names_.empty());
  EXPECT_EQ(service_.PendingConnections(), 0u);
}

}  // namespace
}  // namespace velmora
