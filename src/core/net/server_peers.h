#pragma once
// The server's table of transport connections, from the moment the transport reports one until
// it ends: where each stands in admission (core/net/server_admission.h), its session, its slot
// and its player object (core/net/object_replication.h). The layer owns the table; admission
// adds and advances entries, replication reads the accepted ones, the layer erases an entry
// when its connection ends.

#include <memory>
#include <string>
#include <unordered_map>

#include "core/net/messages.h"
#include "core/net/peer_session.h"
#include "core/net/transport.h"

namespace tiltaim {

enum class PeerStage {
  AwaitingHello,
  AwaitingFinish,  // the server's handshake message went out
  PendingPairing,  // the handshake ended with a key the desktop's user must accept
  Accepted,
  Closing,  // refused or closed; its messages are ignored until the transport reports the end
};

struct ServerPeer {
  ConnectionId id = 0;
  PeerStage stage = PeerStage::AwaitingHello;
  // Monotonic seconds of the connect or of the last handshake message that arrived since: the
  // handshake deadline counts from here.
  double progress_at_s = 0.0;
  double pending_since_s = 0.0;  // monotonic seconds, while PendingPairing
  int slot = -1;
  // It came while its address already held the most connections that have not proved a
  // trusted key: it may get in only by proving one in its hello, and counts in no pool.
  bool over_cap = false;
  std::string address;  // "ip:port"
  NetId player = 0;     // its player object, once accepted (0: none, or destroyed)
  bool said_goodbye = false;  // its phone left on purpose; the transport's end follows
  std::unique_ptr<PeerSession> session;
};

using ServerPeers = std::unordered_map<PeerId, ServerPeer>;

// "connection 3 from 192.168.1.20:53211", for log lines.
inline std::string peer_name(const ServerPeer& peer) {
  return "connection " + std::to_string(peer.id) + " from " + peer.address;
}

}  // namespace tiltaim
