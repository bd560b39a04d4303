// Serves the copy-data channel on the user-interface thread: the window's
// event loop watches the socket, reads each request without blocking, runs
// the handler and answers 0 after the handler has ended.
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/copy_data.h"

class QSocketNotifier;

namespace velmora::ui {

class CopyDataService : public QObject {
 public:
  using Handler = std::function<void(const platform::CopyDataStruct& request)>;

  // The handler runs for every complete request of a peer of this user.
  explicit CopyDataService(Handler handler, QObject* parent = nullptr);
  ~CopyDataService() override;

  // Starts listening at path. Returns 0 or an error code.
  int Listen(const std::string& path);
  platform::CopyDataServer& Server() { return server_; }

  // Requests that have begun and not yet been answered.
  std::size_t PendingConnections() const { return connections_.size(); }

 private:
  struct Peer;
  void AcceptPending();
  void ReadPeer(int fd);

  // Connections of peers that are still sending. At the limit the peer that
  // has waited longest is dropped for the newcomer: stalled peers can then
  // neither use up the process's descriptors nor lock out other senders.
  static constexpr std::size_t kMaxPendingConnections = 32;

  // Drops the connection that arrived first among those not being handled.
  void DropOldestWaiting();

  Handler handler_;
  platform::CopyDataServer server_;
  QSocketNotifier* listenNotifier_ = nullptr;
  std::map<int, std::unique_ptr<Peer>> connections_;
  std::uint64_t arrivals_ = 0;
};

}  // namespace velmora::ui
