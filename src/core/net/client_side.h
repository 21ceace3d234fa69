#pragma once
// The client side of the networking layer (the phone): its one connection to a server from the
// transport's connect to the Welcome, and every way it can end. It says hello, reads the
// desktop's handshake message and checks its key against the known desktops (nothing more goes
// to a known desktop that shows another key), finishes the handshake, shows the pairing code
// while the desktop's user decides, and takes the Welcome or a refusal. Once welcomed, the
// server's messages are replication's (core/net/object_replication.h), refusals excepted.
//
// To an address where a trusted desktop last proved its key (PeerTrust::key_at), the hello
// proves this phone's key at once (the IK handshake), so the desktop admits it before it looks
// at anything unproved from the same address. An attempt of that kind that ends before the
// desktop answered it (the desktop forgot this phone, or another one holds the address now) is
// followed by one that pairs (XX), once.
//
// It never stops the layer itself: when the connection must end it calls the layer's stop
// hook with the reason (core/net/client_stop_reason.h) and the line to log, and the layer
// closes the transport, clears the objects and loads the offline scene.
//
// Ends: the server's sealed Goodbye is its deliberate end (it stopped or quits). An accepted
// connection that ends without one was lost (or its end was forged, which nothing can tell
// apart): the layer connects again at once and resume() makes that attempt accept only the
// desktop that proved the same key, so the phone takes its place back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/log.h"
#include "core/net/client_stop_reason.h"
#include "core/net/messages.h"
#include "core/net/peer_messaging.h"
#include "core/net/peer_session.h"
#include "core/net/peer_trust.h"
#include "core/net/transport.h"

namespace tiltaim {

struct NetworkConfig;

class ClientSide {
 public:
  struct Hooks {
    // The server welcomed this client.
    std::function<void()> accepted;
    // The connection must end, for `reason`; `why` is the line to log at `level`.
    std::function<void(ClientStopReason reason, const std::string& why, LogLevel level)> stop;
  };
  // NOTE: `config` and `messaging` must outlive this object.
  ClientSide(const NetworkConfig& config, PeerMessaging& messaging, Hooks hooks);

  // A connection attempt to `target` ("host:port") starts; forgets the last connection.
  void start(std::string target);
  // The connection ended: forgets what it knew, and remembers `reason` as the last stop.
  void stopped(ClientStopReason reason);
  // The accepted connection was lost and a new attempt to the same target starts at once: it
  // goes on only with a desktop that proves the key of `fingerprint`.
  void resume(std::string fingerprint);
  // Whether the attempt that runs is such a resumption (until it is welcomed or stops).
  bool resuming() const { return !resume_key_.empty() && !accepted_; }
  // While resuming: the fingerprint the desktop must prove.
  const std::string& resume_key() const { return resume_key_; }
  // Tells the server that this side ends the connection on purpose (sealed; only once
  // welcomed, else nothing is sent).
  void say_goodbye();

  // --- transport events ---
  void connected(PeerId peer);
  void disconnected(DisconnectCause cause);
  // A decoded message from the server. True when it is replication's to handle (the client was
  // welcomed and it is no refusal); false when it was handled or dropped here.
  bool receive(const Message& message, Arrival arrival);

  // Sealed to the server. NOTE: only once the handshake ended.
  void send(std::span<const std::uint8_t> bytes, Delivery delivery, std::uint8_t channel = 0);

  PeerId server_peer() const { return server_peer_; }
  PeerSession* session() { return session_.get(); }
  bool accepted() const { return accepted_; }
  const std::string& target() const { return target_; }
  const std::string& pairing_code() const { return code_; }
  const std::optional<PeerIdentity>& server_identity() const { return server_identity_; }
  ClientStopReason last_stop() const { return last_stop_; }

 private:
  void reply(const HandshakeReplyMessage& reply);
  void pairing_code(const PairingCodeMessage& message);
  void welcome();
  void refused(const RefuseMessage& refusal);

  const NetworkConfig& config_;
  PeerMessaging& messaging_;
  Hooks hooks_;
  std::string target_;  // "host:port" being connected to
  // The next attempt to this target starts with the pairing handshake, whatever key is kept.
  std::string pairing_next_target_;
  PeerId server_peer_ = 0;
  bool accepted_ = false;
  std::unique_ptr<PeerSession> session_;
  std::optional<PeerIdentity> server_identity_;
  TrustVerdict server_verdict_ = TrustVerdict::Unknown;
  std::string code_;
  ClientStopReason last_stop_ = ClientStopReason::None;
  // While resuming: the fingerprint the desktop must prove; empty otherwise.
  std::string resume_key_;
};

}  // namespace tiltaim
