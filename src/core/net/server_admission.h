#pragma once
// Admission, the server side of the networking layer that decides who gets in: every rule
// between a transport connection and an accepted phone lives here, so that a new handshake or
// a new way of pairing changes this part alone.
//
// - Per-address cap: a connection from an IPv4 address that already holds
//   max_unverified_per_address connections that have not proved a trusted key (the pending
//   request included), or that comes while max_unverified such connections are there in all, may
//   get in only by proving a trusted key in its hello; any other hello from it is rejected at
//   once, before it takes anything. Such connections wait for their
//   hello outside every pool, at most max_over_cap of them (the oldest gives way).
// - The handshake (core/net/peer_session.h): the hello's version is checked (another version is
//   refused with a plain Refuse). A pairing hello (XX): the desktop answers, and the phone's
//   finish proves its key. A proving hello (IK): the phone proves its key in the hello itself;
//   a trusted one gets the desktop's answer and its Welcome at once, any other is closed.
// - A trusted key gets a phone slot (none free: Refuse, server full) and its Welcome; the layer
//   then builds its player object (the `admitted` hook).
// - An unknown key is refused at once unless the desktop's user has opened pairing (a window
//   of time, core/net/pairing_window.h). While it is open, the key becomes one of a few pending
//   pairing requests (one per address), held without a slot or player, until the desktop's
//   user accepts it (its key is trusted from then on, and pairing closes: the person paired the
//   phone they meant to), refuses it (the key may not ask again for pairing_retry_wait_s, its
//   address not in this window), pairing_timeout_s passes, or pairing closes.
// - Deadlines: a connection whose handshake makes no progress for handshake_timeout_s (counted
//   from its connect, then from each handshake message that arrives) is refused (Refuse 6) and
//   closed. Each connection has two such steps (hello, finish), so an unfinished handshake lasts
//   at most twice the deadline, however a peer paces its messages; counting from the last
//   message instead of the connect leaves room for ENet's retransmissions on a lossy link.
//
// - Kept places: an accepted connection that ended without its phone's goodbye keeps its slot
//   and player object for loss_grace_s (keep_place). The next connection that proves the same
//   key gets that place back instead of a new one; so does a connection with the key of a phone
//   that is still accepted on another connection (its end was forged on the phone's side, or
//   the old one has not timed out yet): the old connection is closed and its place moves. A
//   place nobody took back within the wait is given up (the `released` hook).
//
// Everything a connection sends before it was accepted passes through screen(): handshake
// messages are taken, anything else is dropped and counted.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/game_object.h"
#include "core/net/messages.h"
#include "core/net/network_config.h"
#include "core/net/pairing_window.h"
#include "core/net/peer_messaging.h"
#include "core/net/server_peers.h"

namespace tiltaim {

class ServerAdmission {
 public:
  struct Hooks {
    // A connection was accepted (its slot taken, its Welcome sent): the layer gives it the
    // player object `kept` (not 0: the phone's kept place) or builds and spawns a new one, and
    // returns it (null when none could be had).
    std::function<GameObject*(PeerId, ServerPeer&, NetId kept)> admitted;
    // A kept place was given up: the layer removes its player object.
    std::function<void(NetId player)> released;
  };

  // NOTE: `config`, `messaging` and `peers` must outlive this object.
  ServerAdmission(const NetworkConfig& config, PeerMessaging& messaging, ServerPeers& peers,
                  Hooks hooks);

  // The server starts: max_connections empty slots, no pending request.
  void start();
  void stop();

  // The transport reported a new connection: it enters the table, or is rejected at once.
  void connected(PeerId peer);
  // A connection is leaving the table (the transport reported its end), or its phone said
  // goodbye: its slot is free again.
  void ended(PeerId peer, const ServerPeer& state);
  // An accepted connection ended without a goodbye: its slot and player are kept for its
  // phone until loss_grace_s from now.
  void keep_place(const ServerPeer& state);
  // Places kept now.
  size_t kept_places() const { return kept_.size(); }
  // True when admission took the message (a handshake message, or anything a connection sends
  // before it was accepted, dropped); false for an accepted connection's other messages.
  bool screen(PeerId peer, ServerPeer& state, const Message& message, Arrival arrival);
  // Closes connections past their handshake deadline, refuses requests nobody answered and
  // gives up kept places past their wait; looks only every kExpiryCheckInterval_s.
  void expire();

  // Opens pairing for `length_s` seconds from now (again: from now on); closes it, refusing
  // every request still waiting.
  void open_pairing(double length_s);
  void close_pairing();
  // Seconds until pairing closes; 0 while it is closed.
  double pairing_left_s() const { return window_.left_s(now_s()); }
  // The requests waiting, oldest first.
  std::vector<PairingRequest> pairing_requests() const;
  bool accept_pairing(ConnectionId connection);
  bool refuse_pairing(ConnectionId connection);
  const std::vector<std::optional<NetworkConnection>>& slots() const { return slots_; }

 private:
  // Unfinished handshakes and pending requests are looked at this often (seconds), not on
  // every service call.
  static constexpr double kExpiryCheckInterval_s = 0.25;

  double now_s() const;
  void hello(PeerId peer, ServerPeer& state, const HelloMessage& hello);
  void proving_hello(PeerId peer, ServerPeer& state, const HelloMessage& hello);
  // Connections that have not proved a trusted key and count in a pool: from `host`, and in all.
  struct Unverified {
    int from_host = 0;
    int in_all = 0;
  };
  Unverified unverified(const std::string& host) const;
  // Closes a connection beyond its address's cap at once, without a word, and forgets it.
  void reject_over_cap(PeerId peer, const std::string& address);
  void finish(PeerId peer, ServerPeer& state, const HandshakeFinishMessage& finish);
  void ask_to_pair(PeerId peer, ServerPeer& state);
  // The peer of the pending request `connection`, or nullptr.
  std::pair<const PeerId, ServerPeer>* pending(ConnectionId connection);
  void admit(PeerId peer, ServerPeer& state);
  // The place of the phone with `fingerprint`: kept, or held by another accepted connection
  // (which is closed); its player (0: none) and its slot (-1: none).
  std::pair<NetId, int> take_place_back(PeerId peer, const std::string& fingerprint);
  // Tells the peer why (sealed once its session exists) and closes it after that.
  void refuse(PeerId peer, ServerPeer& state, RefuseReason reason);

  const NetworkConfig& config_;
  PeerMessaging& messaging_;
  ServerPeers& peers_;
  Hooks hooks_;
  std::vector<std::optional<NetworkConnection>> slots_;
  struct KeptPlace {
    NetId player = 0;
    int slot = -1;
    double until_s = 0.0;  // monotonic
    std::string who;       // for log lines
  };
  // By the fingerprint of the phone's key.
  std::unordered_map<std::string, KeptPlace> kept_;
  ConnectionId next_connection_id_ = 1;
  double next_expiry_check_s_ = 0.0;
  // Whether pairing is open, its pending requests and its memory of refusals.
  PairingWindow window_;
};

}  // namespace tiltaim
