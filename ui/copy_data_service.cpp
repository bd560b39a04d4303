#include "ui/copy_data_service.h"

#include <QSocketNotifier>

namespace velmora::ui {

struct CopyDataService::Peer {
  std::unique_ptr<platform::CopyDataConnection> connection;
  std::unique_ptr<QSocketNotifier> notifier;
  std::uint64_t arrival = 0;
  bool handling = false;  // its handler runs (possibly in a nested event loop)
};

CopyDataService::CopyDataService(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

CopyDataService::~CopyDataService() = default;

int CopyDataService::Listen(const std::string& path) {
  if (const int error = server_.Listen(path); error != 0) return error;
  listenNotifier_ = new QSocketNotifier(server_.Fd(), QSocketNotifier::Read, this);
  connect(listenNotifier_, &QSocketNotifier::activated, this, [this] { AcceptPending(); });
  return 0;
}

void CopyDataService::AcceptPending() {
  for (;;) {
    std::unique_ptr<platform::CopyDataConnection> connection;
    const auto result = server_.Accept(connection);
    if (result == platform::CopyDataServer::AcceptResult::Nothing) return;
    if (result == platform::CopyDataServer::AcceptResult::Refused) continue;
    if (connections_.size() >= kMaxPendingConnections) DropOldestWaiting();
    if (connections_.size() >= kMaxPendingConnections) continue;  // all busy: closed by the unique_ptr
    const int fd = connection->Fd();
    auto peer = std::make_unique<Peer>();
    peer->connection = std::move(connection);
    peer->arrival = ++arrivals_;
    peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(peer->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { ReadPeer(fd); });
    connections_[fd] = std::move(peer);
    ReadPeer(fd);  // the request may be there already
  }
}

void CopyDataService::ReadPeer(int fd) {
  const auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  Peer& peer = *found->second;
  const auto state = peer.connection->Read();
  if (state == platform::CopyDataConnection::State::Reading) return;
  if (state == platform::CopyDataConnection::State::Complete) {
    // No more events for this peer while its handler runs (a box in the
    // handler runs a nested event loop).
    peer.notifier->setEnabled(false);
    peer.handling = true;
    handler_(peer.connection->Request());
    peer.connection->Reply(0);
  }
  connections_.erase(fd);
}

void CopyDataService::DropOldestWaiting() {
  auto oldest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->second->handling) continue;
    if (oldest == connections_.end() || it->second->arrival < oldest->second->arrival) oldest = it;
  }
  if (oldest != connections_.end()) connections_.erase(oldest);
}

}  // namespace velmora::ui
