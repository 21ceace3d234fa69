#pragma once
// The networking layer, connection side, installed as `platform().network`. A process is at
// most one of: a server (the desktop: it listens, accepts phones, owns the player objects) or a
// client (the phone: it connects to one server and mirrors its objects). Everything runs on the
// main thread; network input is dispatched only from inside service(), which the frame loop
// calls while it waits for the next frame.
//
// What it does for a connection:
// - The client says hello with the protocol version; a server of another version refuses it,
//   and both sides log why.
// - The hello starts a handshake (core/net/peer_session.h) in which both sides prove their
//   long-term keys and agree fresh session keys; everything after it is sealed, and what does
//   not open (changed, forged, replayed) is dropped and counted. The client checks the
//   server's key against its known desktops (NetworkConfig::trust) and sends nothing more to
//   a known desktop that shows another key.
// - The server admits a connection only when its key is trusted: then it gets a phone slot
//   (one more than max_connections is refused with a reason). An unknown key becomes the one
//   pending pairing request, held without a slot or player object, its messages ignored,
//   until the desktop's user accepts it (its key is then trusted), refuses it, or it times
//   out; a second request meanwhile is refused. A connection that does not finish its
//   handshake soon is closed, and one address has only a few such connections at once.
// - The server builds one player object per accepted connection from the player template: a
//   NetworkIdentity first, then whatever the template adds. The object survives scene loads and
//   is destroyed when its connection ends. Every client receives every player object with its
//   full state; the owner's copy is its local player (NetworkBehaviour::on_start_local_player,
//   then local_player_started).
// - Scenes: a server that starts, and a client once accepted, load the connected scene; a client
//   whose connection stops for any reason, and a server that stops, load the offline scene (each
//   only when it is not already the active scene).
//
// Delivery: every message on channel 0. Commands and remote calls are reliable unless declared
// UnreliableSequenced (the pointer positions); spawns, despawns and state are reliable. On one
// channel an unreliable message is never delivered after a reliable one sent later, so a press
// always lands after the positions sent before it, and a lost position holds nothing back.
//
// Malformed, truncated or misdirected network input is dropped and counted in stats(); the
// first drop of each kind (then the 10th, 100th, ...) is logged.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/crypto.h"
#include "core/event.h"
#include "core/game_object.h"
#include "core/handle.h"
#include "core/log.h"
#include "core/net/messages.h"
#include "core/net/network_identity.h"
#include "core/net/peer_session.h"
#include "core/net/peer_trust.h"
#include "core/net/remote_calls.h"
#include "core/net/transport.h"
#include "core/net/writer.h"
#include "core/result.h"
#include "core/wait_source.h"

namespace tiltaim {

class NetworkBehaviour;
class Runtime;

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
  // Server: a connection that has not finished its handshake this many seconds after it
  // connected is closed. A trusted phone needs a few round trips.
  double handshake_timeout_s = 2.0;
  // Server: a pairing request waits this many seconds for the desktop's user, then is refused.
  double pairing_timeout_s = 60.0;
  // Server: a phone whose pairing the user refused may ask again after this many seconds.
  double pairing_retry_wait_s = 30.0;
  // Server: connections at once from one IPv4 address that have not proved a trusted key (the
  // pending request included); more are closed at once.
  int max_unverified_per_address = 4;
  // Server: transport peers kept beyond max_connections, so that connections in their
  // handshake never fill the table that a trusted phone needs to get in: at
  // max_unverified_per_address each, a whole /24 network of strangers (and the peers that
  // vanished ones leave behind until their deadline) still leaves room. ENet allows 4095 in all.
  int spare_peers = 1024;
  // A deliberate stop waits at most this many seconds for queued reliable messages to arrive.
  double stop_flush_timeout_s = 0.5;
  // Builds the components of a new player object (the NetworkIdentity is already on it). The
  // same template must be installed on both sides.
  std::function<void(GameObject&)> player_template;
  std::string connected_scene = "Game";  // empty: no scene change on connect
  std::string offline_scene = "Lobby";   // empty: no scene change on stop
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

// The pending pairing request of a server, for the desktop's user to decide.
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
  std::string address;     // "ip:port" of the phone
  Ref<GameObject> player;  // its player object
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
  std::uint64_t pairing_busy = 0;        // a pairing request while another one was pending
  std::uint64_t pairing_refused = 0;     // asked again too soon after the user refused it
  std::uint64_t pairing_timed_out = 0;   // no answer from the desktop's user in time
  std::uint64_t key_changed = 0;         // client: a known desktop showed another key
  std::uint64_t messages_received = 0;
  std::uint64_t messages_sent = 0;
};

// As a WaitSource, the layer wakes the frame loop's wait when its socket has input and handles
// it at once (dispatch() is service(0)).
class NetworkLayer final : public WaitSource {
 public:
  explicit NetworkLayer(std::unique_ptr<Transport> transport, NetworkConfig config = {});
  // Stops what runs (flushing), without touching scenes or objects.
  ~NetworkLayer();
  NetworkLayer(const NetworkLayer&) = delete;
  NetworkLayer& operator=(const NetworkLayer&) = delete;

  // Settings; changes take effect at the next start.
  NetworkConfig& config() { return config_; }
  const NetworkConfig& config() const { return config_; }

  // Hooks post_update() into the runtime's post-update phase; player objects are built in this
  // runtime (without attach: in Runtime::current()).
  // NOTE: the layer must outlive the runtime it is attached to.
  void attach(Runtime& runtime);

  // --- state ---
  // True from a start of client or server until it stops or fails.
  bool active() const { return mode_ != Mode::Offline; }
  bool is_server() const { return mode_ == Mode::Server; }
  // A client is started (connecting or connected).
  bool is_client() const { return mode_ == Mode::Client; }
  // The client's connection was accepted by the server.
  bool is_client_connected() const { return mode_ == Mode::Client && client_accepted_; }

  // --- client ---
  // The server to connect to: an IPv4 address or host name, optionally ":port" (else the
  // configured port).
  void set_network_address(std::string address) { address_ = std::move(address); }
  const std::string& network_address() const { return address_; }
  // Starts connecting; fails, saying what to do, when the address is unusable or the layer is
  // already active. A later failure stops the client (see the file comment).
  VoidResult start_client();
  void stop_client();

  // --- server ---
  // Starts listening. A request while it already runs changes nothing and succeeds. Fails,
  // saying what to do, when the port is taken or a client is running.
  VoidResult start_server();
  void stop_server();
  // The port the server listens on (the real one when configured with port 0), else 0.
  std::uint16_t server_port() const;
  // max_connections slots, each empty or holding an accepted connection.
  const std::vector<std::optional<NetworkConnection>>& connection_slots() const { return slots_; }

  // Raised on the owning client when its player object has started as the local player.
  Event<GameObject*> local_player_started;

  // --- pairing ---
  // Server: the one pending pairing request, or nothing.
  std::optional<PairingRequest> pairing_request() const;
  // Server: the desktop's user accepted request `connection` (its phone is trusted from now on
  // and admitted) or refused it (the phone is told, and waits pairing_retry_wait_s before it
  // may ask again). False, changing nothing, when that request is no longer pending.
  bool accept_pairing(ConnectionId connection);
  bool refuse_pairing(ConnectionId connection);
  // Client: the code to show while the desktop's user decides; empty at any other time.
  const std::string& pairing_code() const { return client_code_; }
  // Client: the desktop's identity once its handshake message was read (this connection).
  const std::optional<PeerIdentity>& server_identity() const { return server_identity_; }

  // --- frame loop ---
  // Waits up to timeout_s for network input and dispatches it on this thread; returns the
  // number of transport events handled, early once there was one.
  int service(double timeout_s);
  // Sends queued packets now.
  void flush();
  int wait_descriptor() const override;
  double wake_within_s() const override;
  int dispatch() override { return service(0.0); }
  // Server: sends the changes of dirty objects and clears their masks; then flush().
  void post_update();

  const NetworkStats& stats() const { return stats_; }
  // The spawned object with this id in this process, or nullptr.
  GameObject* find_object(NetId net_id) const;
  size_t spawned_count() const { return spawned_.size(); }

 private:
  friend class NetworkBehaviour;
  friend class NetworkIdentity;
  class Events;

  // Unfinished handshakes and pending requests are looked at this often (seconds), not on
  // every service call.
  static constexpr double kExpiryCheckInterval_s = 0.25;
  enum class Mode { Offline, Server, Client };
  enum class PeerStage {
    AwaitingHello,
    AwaitingFinish,  // the server's handshake message went out
    PendingPairing,  // the handshake ended with a key the desktop's user must accept
    Accepted,
    Closing,
  };
  // Whether a message arrived sealed by its connection's session.
  enum class Arrival { Plain, Sealed };
  struct Peer {
    ConnectionId id = 0;
    PeerStage stage = PeerStage::AwaitingHello;
    double connected_at_s = 0.0;   // monotonic seconds
    double pending_since_s = 0.0;  // monotonic seconds, while PendingPairing
    int slot = -1;
    std::string address;
    NetId player = 0;
    std::unique_ptr<PeerSession> session;
  };
  struct Spawned {
    Ref<NetworkIdentity> identity;
    PeerId owner_peer = 0;
  };

  // transport events
  void handle_connected(PeerId peer);
  void handle_disconnected(PeerId peer, DisconnectCause cause);
  void handle_received(PeerId peer, std::span<const std::uint8_t> bytes);
  void server_connected(PeerId peer);
  void client_connected(PeerId peer);
  void server_receive(PeerId peer, Peer& state, const Message& message, Arrival arrival);
  void client_receive(const Message& message, Arrival arrival);
  void server_hello(PeerId peer, Peer& state, const HelloMessage& hello);
  void server_finish(PeerId peer, Peer& state, const HandshakeFinishMessage& finish);
  void ask_to_pair(PeerId peer, Peer& state);
  void admit(PeerId peer, Peer& state);
  void client_reply(const HandshakeReplyMessage& reply);
  void client_pairing_code(const PairingCodeMessage& message);
  void client_welcome();
  void client_refused(const RefuseMessage& refusal);
  void server_command(PeerId peer, Peer& state, const CommandMessage& command);
  void client_spawn(const SpawnMessage& spawn);
  void client_state(const StateMessage& state);
  void client_rpc(const RpcMessage& rpc);

  // objects
  // Whether the recipient of a spawn owns the object (its copy is its local player).
  enum class IsLocalPlayer { No, Yes };
  GameObject* build_object(NetId net_id, SpawnSide side, ConnectionId owner,
                           IsLocalPlayer local_player);
  void encode_full_state(Writer& out, const Spawned& spawned, IsLocalPlayer local_player);
  void despawn(NetId net_id);
  void send_despawn(NetId net_id);
  void despawn_all();
  void forget_identity(NetworkIdentity& identity);
  // What a call message names here: the object, its component and the declared call; every
  // field is null when any of them does not exist.
  struct ResolvedCall {
    const Spawned* spawned = nullptr;
    NetworkBehaviour* behaviour = nullptr;
    const RemoteCall* call = nullptr;
  };
  ResolvedCall resolve_call(const CallMessage& call, RemoteCallKind kind) const;

  // sending
  Writer* open_call(NetworkBehaviour& sender, RemoteCallKind kind, const RemoteCall& call);
  void send_call(RemoteCallKind kind, const RemoteCall& call);
  void send_dirty_state();
  // Seals `bytes` for the peer's session and sends them.
  void send_to(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
               std::uint8_t channel = 0);
  // Handshake messages, and refusals before a session exists: reliable, unsealed.
  void send_plain(PeerId peer, std::span<const std::uint8_t> bytes);
  PeerSession* session_of(PeerId peer);
  // Opens a sealed message into opened_; false (counted and logged under `from`) when it does
  // not open.
  bool open_sealed(PeerSession* session, std::span<const std::uint8_t> bytes,
                   const std::string& from);
  void send_to_accepted(std::span<const std::uint8_t> bytes, Delivery delivery,
                        std::uint8_t channel = 0);
  void refuse(PeerId peer, Peer& state, RefuseReason reason);

  // stopping
  void client_stopped(const std::string& why, LogLevel level, double flush_timeout_s);
  void change_scene(const std::string& name);
  void expire_unverified();
  VoidResult require_security(const char* starting) const;
  void drop(std::uint64_t& counter, const std::string& text, LogLevel level = LogLevel::Warning);
  std::string peer_name(const Peer& state) const;

  Runtime* runtime() const;

  std::unique_ptr<Transport> transport_;
  NetworkConfig config_;
  Runtime* runtime_ = nullptr;
  std::unique_ptr<Events> events_;
  Mode mode_ = Mode::Offline;
  bool client_accepted_ = false;
  PeerId server_peer_ = 0;
  std::string address_;
  std::string client_target_;  // "host:port" being connected to
  std::unordered_map<PeerId, Peer> peers_;
  std::vector<std::optional<NetworkConnection>> slots_;
  std::map<NetId, Spawned> spawned_;  // by id, so creation order
  NetId next_net_id_ = 1;
  ConnectionId next_connection_id_ = 1;
  NetworkStats stats_;
  double next_expiry_check_s_ = 0.0;
  // Server: the peer of the pending pairing request (0: none), and keys whose request the user
  // refused, with the monotonic time from which they may ask again.
  PeerId pending_peer_ = 0;
  std::unordered_map<std::string, double> refused_until_s_;
  // Client: this connection's security and what its handshake said.
  std::unique_ptr<PeerSession> client_session_;
  std::optional<PeerIdentity> server_identity_;
  TrustVerdict server_verdict_ = TrustVerdict::Unknown;
  std::string client_code_;
  Writer message_;                                     // the message being built
  Writer handshake_;                                   // a handshake message's own bytes
  Writer sealed_;                                      // the message as it is sent
  std::vector<std::uint8_t> opened_;                   // a received message, opened
  std::array<Writer, kMaxNetworkedComponents> parts_;  // per-component state being built
};

}  // namespace tiltaim
