#pragma once
// The settings of the networking layer (core/net/network.h) and what it reports: the pending
// pairing request, the accepted connections and the counters of dropped input. Every part of
// the layer reads these; only the layer's owner writes the settings.

#include <cstdint>
#include <functional>
#include <string>

#include "core/crypto.h"
#include "core/game_object.h"
#include "core/handle.h"
#include "core/net/messages.h"
#include "core/net/peer_trust.h"
#include "core/net/transport.h"

namespace tiltaim {

struct NetworkConfig {
  std::uint16_t port = 7777;  // UDP port the server listens on and the client connects to
  // Server: the IPv4 address to listen on; 0.0.0.0 is every interface (tests use 127.0.0.1).
  std::string bind_address = "0.0.0.0";
  // Client: the IPv4 address to send from; 0.0.0.0 lets the system choose.
  std::string source_address = "0.0.0.0";
  int max_connections = 16;  // phones a server serves at once; one more is refused with a reason
  // A peer that stops answering is dropped after between timeout_min_ms and timeout_max_ms
  // milliseconds; a connection attempt gives up after about timeout_max_ms.
  std::uint32_t timeout_min_ms = 1000;
  std::uint32_t timeout_max_ms = 3000;
  // Server: a connection in its handshake that gets no further for this many seconds (from its
  // connect, then from each handshake message that arrives) is refused and closed. A step is
  // one round trip, plus ENet's retransmissions when packets are lost.
  double handshake_timeout_s = 2.0;
  // Server: a pairing request waits this many seconds for the desktop's user, then is refused.
  double pairing_timeout_s = 60.0;
  // Server: a phone whose pairing the user refused may ask again after this many seconds.
  double pairing_retry_wait_s = 30.0;
  // Server: how long pairing stays open when the desktop's user opens it without saying how
  // long, in seconds; and how long it is open from each start of the server (0: closed until
  // the user opens it).
  double pairing_window_s = 120.0;
  double pairing_window_at_start_s = 0.0;
  // Server: pairing requests listed at once while pairing is open (at most one per address).
  int max_pairing_requests = 4;
  // Server: connections at once from one IPv4 address that have not proved a trusted key (the
  // pending request included). One more may still get in by proving a trusted key in its hello
  // (a phone that paired already, behind the same address as stalled ones); any other is closed
  // at once, at its hello.
  int max_unverified_per_address = 4;
  // Server: the same in all, from every address. The per-address cap alone would let strangers
  // on 256 addresses take every spare peer; with this one, they, the half-open connects (64)
  // and the connections waiting beyond a cap (16) leave over 400 of spare_peers for phones that
  // prove a trusted key and for closing connections (each holds its peer until its goodbye is
  // acknowledged, up to timeout_max_ms).
  int max_unverified = 512;
  // Server: connections beyond either cap waiting for their hello, from all addresses; a newer one
  // takes the place of the oldest. A phone sends its hello at once.
  int max_over_cap = 16;
  // Server: transport peers kept beyond max_connections, so that connections in their
  // handshake never fill the table that a trusted phone needs to get in: at
  // max_unverified_per_address each, a whole /24 network of strangers (and the peers that
  // vanished ones leave behind until their deadline) still leaves room. ENet allows 4095 in all.
  int spare_peers = 1024;
  // Server: transport connects answered but never acknowledged (a flood of forged connects):
  // they hold at most this many peers in all and per address, each for at most its timeout, so
  // that the table keeps room for phones however fast they come.
  HalfOpenLimits half_open;
  // Server: monotonic seconds for admission's deadlines and its refusal memory; empty: the
  // monotonic clock. Tests drive it.
  std::function<double()> clock_s;
  // A deliberate stop waits at most this many seconds for queued reliable messages to arrive.
  double stop_flush_timeout_s = 0.5;
  // Server: an accepted connection that ends without its phone's sealed goodbye (lost, or a
  // disconnect that someone forged) keeps the phone's place this many seconds: its player
  // object with everything on it (the driving role, the pause, the special-action mode) and
  // its slot. The phone connecting again with the same key takes the place back; at the end
  // of the wait it leaves as with a goodbye. 0: a loss is a leave at once.
  double loss_grace_s = 5.0;
  // Client: an accepted connection lost without the server's goodbye is tried again at once,
  // without leaving the scene, unless the previous such try started less than this many
  // seconds ago (then it stops as for any loss, and the owner's retries take over).
  double resume_spacing_s = 1.0;
  // Client: attempts to come back that fail for a passing reason (no answer, the desktop
  // stalled) are made again at once, in the same scene, for this many seconds after the loss:
  // as long as the desktop keeps the place (loss_grace_s). Then the client stops.
  double resume_window_s = 5.0;
  // Builds the components of a new player object (the NetworkIdentity is already on it). The
  // same template must be installed on both sides.
  std::function<void(GameObject&)> player_template;
  // The scene a started server, and a client once accepted, loads; the scene a stopped client or
  // server loads. Empty: no scene change. The program names its own scenes.
  std::string connected_scene;
  std::string offline_scene;
  // The version this side speaks; only tests change it.
  std::uint16_t protocol_version = kNetworkProtocolVersion;

  // Security, required on both sides: the primitives, this device's long-term key pair, and
  // the trusted list the layer consults after each handshake (server: phones; client:
  // desktops). NOTE: `crypto` and `trust` must outlive the layer.
  const Crypto* crypto = nullptr;
  KeyPair identity;
  PeerTrust* trust = nullptr;
  // What this device calls itself in the handshake; the other side shows it.
  std::string device_name;
};

// A pending pairing request of a server, for the desktop's user to decide.
struct PairingRequest {
  ConnectionId connection = 0;
  std::string address;      // "ip:port" of the phone
  std::string name;         // what the phone calls itself, safe to show
  std::string fingerprint;  // of the key it proved
  std::string code;         // six digits; the phone shows the same
  double waiting_s = 0.0;   // since it asked, monotonic seconds
};

// One accepted connection of a server.
struct NetworkConnection {
  ConnectionId id = 0;
  std::string address;      // "ip:port" of the phone
  std::string name;         // what the phone calls itself, safe to show
  std::string fingerprint;  // of the key it proved
  Ref<GameObject> player;   // its player object
};

// Network input dropped, by reason. Every counter only grows while the layer lives.
struct NetworkStats {
  std::uint64_t malformed = 0;       // did not decode, or not a message for this side or stage
  std::uint64_t unknown_target = 0;  // names an object, component or call that does not exist here
  std::uint64_t refused = 0;         // a command for an object the sending connection does not own
  std::uint64_t wrong_role = 0;      // a command received by a client, a remote call by a server
  std::uint64_t forged = 0;          // sealed but did not open, or not sealed after the handshake
  std::uint64_t replayed = 0;        // a sealed message whose counter was seen, or is too old
  std::uint64_t unpaired = 0;        // from a connection whose pairing the user has not accepted
  std::uint64_t handshake_failed = 0;    // a handshake message that did not verify or decode
  std::uint64_t handshake_timeouts = 0;  // closed for not finishing the handshake in time
  std::uint64_t address_capped = 0;      // closed at once: its address had enough unverified ones
  std::uint64_t untrusted_proof = 0;    // proved a key in its hello that the desktop does not trust
  std::uint64_t pairing_busy = 0;       // a pairing request while another one was pending
  std::uint64_t pairing_refused = 0;    // asked again too soon after the user refused it
  std::uint64_t pairing_timed_out = 0;  // no answer from the desktop's user in time
  std::uint64_t pairing_closed = 0;     // a pairing request while pairing was not open, or
                                        // still waiting when it closed
  std::uint64_t key_changed = 0;        // client: a known desktop showed another key
  std::uint64_t places_kept = 0;  // server: connections that ended without a goodbye, place kept
  // Client: lost connections welcomed again by the same desktop at once. Server: kept places
  // that their phone took back (also from a connection of its own that was still open).
  std::uint64_t resumed = 0;
  std::uint64_t messages_received = 0;
  std::uint64_t messages_sent = 0;
};

}  // namespace tiltaim
