/*
 * Connects transports in one process by letting each push events straight into the other's inbox.
 * A connection is a pair of links, one per side, each naming the remote transport and the id that
 * side uses for it; both are made and removed together. Nothing reaches a caller's handlers until
 * it calls service(), which drains its own inbox in order. The shared network object only maps
 * ports to listening transports.
 */
#include "platform/loopback/loopback_transport.h"

#include <string>

namespace tiltaim {

// Unlinks the remotes and frees the port, so neither they nor the network keep a pointer to a
// destroyed transport.
LoopbackTransport::~LoopbackTransport() {
  close(0.0);
}

VoidResult LoopbackTransport::listen(const ListenSettings& settings) {
  if (open_) return Error{"cannot start the server: the network is already in use; stop it first"};
  std::uint16_t port = settings.port;
  // Port 0 takes the next unused number: the first such listener gets 40000, and if 40000 is
  // taken, 40001.
  if (port == 0)
    while (network_.listeners_.count(port = network_.next_port_++)) {
    }
  if (network_.listeners_.count(port))
    return Error{"cannot start the server on loopback port " + std::to_string(port) + ": in use"};
  network_.listeners_[port] = this;
  open_ = true;
  listening_ = true;
  port_ = port;
  max_peers_ = settings.max_peers;
  return {};
}

// A missing or full server is not an error here: the call succeeds and the failure arrives through
// service() as a Disconnected event. The transport stays open so that event can be delivered, and
// needs close() before another attempt.
VoidResult LoopbackTransport::connect(const ConnectSettings& settings) {
  if (open_) return Error{"cannot start the client: the network is already in use; stop it first"};
  open_ = true;
  listening_ = false;
  const PeerId id = next_peer_++;
  auto it = network_.listeners_.find(settings.port);
  const bool any = settings.bind_address.empty() || settings.bind_address == "0.0.0.0";
  // 0 can stand for "refused" because peer ids start at 1.
  const PeerId server_side =
      it == network_.listeners_.end()
          ? 0
          : it->second->accept(*this, id, any ? "loopback" : settings.bind_address);
  if (server_side == 0) {
    inbox_.push_back({Pending::Kind::Disconnected, id, DisconnectCause::ConnectFailed, {}});
    return {};
  }
  links_[id] = {it->second, server_side};
  inbox_.push_back({Pending::Kind::Connected, id, DisconnectCause::Closed, {}});
  return {};
}

PeerId LoopbackTransport::accept(LoopbackTransport& client, PeerId client_peer, std::string host) {
  if (static_cast<int>(links_.size()) >= max_peers_) return 0;
  const PeerId id = next_peer_++;
  links_[id] = {&client, client_peer, std::move(host)};
  inbox_.push_back({Pending::Kind::Connected, id, DisconnectCause::Closed, {}});
  return id;
}

// Removes both halves of the connection but queues an event only on the remote side; the caller
// decides whether its own side hears of it. Packets already in the remote inbox stay ahead of the
// Disconnected event.
void LoopbackTransport::cut(PeerId peer, DisconnectCause remote_cause) {
  auto it = links_.find(peer);
  if (it == links_.end()) return;
  // Copied out before the erase below, which destroys the link they come from.
  LoopbackTransport* remote = it->second.remote;
  const PeerId remote_peer = it->second.remote_peer;
  links_.erase(it);
  remote->links_.erase(remote_peer);
  remote->inbox_.push_back({Pending::Kind::Disconnected, remote_peer, remote_cause, {}});
}

void LoopbackTransport::close(double /*flush_timeout_s*/) {
  if (!open_) return;
  while (!links_.empty()) cut(links_.begin()->first, DisconnectCause::Closed);
  // Only a listener owns its entry. A client's port_ may be left from earlier listening, and
  // another transport may hold that port by now.
  if (listening_) network_.listeners_.erase(port_);
  open_ = false;
  listening_ = false;
  inbox_.clear();
}

bool LoopbackTransport::send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
                             std::uint8_t /*channel*/) {
  auto it = links_.find(peer);
  if (it == links_.end()) return false;
  bytes_sent_ += bytes.size();
  // A dropped packet still counts as sent and returns true, as a sender on a real network would
  // not learn of the loss.
  if (delivery == Delivery::UnreliableSequenced && drop_unreliable_) return true;
  // The event carries the id the receiver knows this side by, which may differ from `peer`. The
  // bytes are copied, so the caller can reuse its buffer at once.
  it->second.remote->inbox_.push_back({Pending::Kind::Received,
                                       it->second.remote_peer,
                                       DisconnectCause::Closed,
                                       {bytes.begin(), bytes.end()}});
  return true;
}

void LoopbackTransport::disconnect(PeerId peer) {
  if (!links_.count(peer)) return;
  cut(peer, DisconnectCause::Closed);
  // Unlike reject(), this side gets an event too, delivered by a later service() step rather than
  // from inside this call.
  inbox_.push_back({Pending::Kind::Disconnected, peer, DisconnectCause::Closed, {}});
}

void LoopbackTransport::reject(PeerId peer) {
  cut(peer, DisconnectCause::Closed);
}

int LoopbackTransport::service(double /*timeout_s*/, TransportEvents& events) {
  // Only what was queued before this call, so two transports cannot ping-pong forever here.
  size_t count = inbox_.size();
  int handled = 0;
  // A handler may call close(), which empties the inbox. With three events queued and a close in
  // the first handler, the loop stops and returns 1; the empty check also covers a handler that
  // reopens the transport.
  while (count-- > 0 && open_ && !inbox_.empty()) {
    // Moved out and popped before the handler runs, since the handler may add to or clear the
    // inbox.
    Pending event = std::move(inbox_.front());
    inbox_.pop_front();
    ++handled;
    switch (event.kind) {
      case Pending::Kind::Connected:
        events.on_connected(event.peer);
        break;
      case Pending::Kind::Disconnected:
        events.on_disconnected(event.peer, event.cause);
        break;
      case Pending::Kind::Received:
        events.on_received(event.peer, event.bytes);
        break;
    }
  }
  return handled;
}

std::string LoopbackTransport::peer_address(PeerId peer) const {
  auto it = links_.find(peer);
  // The number after the colon is the peer id, not a port: "loopback:1" for peer 1. An unknown
  // peer gives an empty string.
  return it != links_.end() ? it->second.host + ":" + std::to_string(peer) : std::string();
}

}  // namespace tiltaim
