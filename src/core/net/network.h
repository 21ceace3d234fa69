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
//   (one more than max_connections is refused with a reason). An unknown key is refused unless
//   the desktop's user opened pairing; then it becomes one of a few pending pairing requests
//   (one per address), held without a slot or player object, its messages ignored, until the
//   desktop's user accepts it (its key is then trusted), refuses it, it times out, or pairing
//   closes. A connection that does not finish its
//   handshake soon is closed, and one address has only a few such connections at once.
// - The server builds one player object per accepted connection from the player template: a
//   NetworkIdentity first, then whatever the template adds. The object survives scene loads and
//   is destroyed when its connection ends. Every client receives every player object with its
//   full state; the owner's copy is its local player (NetworkBehaviour::on_start_local_player,
//   then local_player_started).
// - Scenes: a server that starts, and a client once accepted, load the connected scene; a client
//   whose connection stops for any reason, and a server that stops, load the offline scene (each
//   only when it is not already the active scene).
// - Ends: a side that ends a connection on purpose (stop_client, stop_server, the layer's end)
//   first sends a sealed Goodbye. The server takes a phone's goodbye as its leave (its player
//   object goes at once). An accepted connection that ends without a goodbye is a loss, as
//   nobody can tell it from a transport disconnect forged by a stranger: the server keeps the
//   phone's player object and slot for loss_grace_s (no player event is raised, so the phone
//   keeps driving) and gives them to the phone's next connection with the same key, or gives
//   them up at the end of the wait (then it leaves as with a goodbye); the client connects
//   again at once, staying in its scene, to the desktop with the same key (is_client_resuming),
//   again after each attempt that fails for a passing reason within resume_window_s, and then
//   stops as for any other failure.
//
// Delivery: every message on channel 0. Commands and remote calls are reliable unless declared
// UnreliableSequenced (the pointer positions); spawns, despawns and state are reliable. On one
// channel an unreliable message is never delivered after a reliable one sent later, so a press
// always lands after the positions sent before it, and a lost position holds nothing back.
//
// Malformed, truncated or misdirected network input is dropped and counted in stats(); the
// first drop of each kind (then the 10th, 100th, ...) is logged.
//
// The layer itself only starts, stops and dispatches; its jobs are parts of their own:
// - core/net/server_admission.h: who gets in (handshake, pairing, caps, deadlines);
// - core/net/client_side.h: the client's connection up to the Welcome, and why it stopped;
// - core/net/object_replication.h: the objects (spawns, state, commands, remote calls);
// - core/net/peer_messaging.h: plain and sealed sends, opening, drop counters.
// The transport under it (core/net/transport.h) is the seam for another kind of connection.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/game_object.h"
#include "core/log.h"
#include "core/net/client_side.h"
#include "core/net/client_stop_reason.h"
#include "core/net/messages.h"
#include "core/net/network_config.h"
#include "core/net/network_identity.h"
#include "core/net/object_replication.h"
#include "core/net/peer_messaging.h"
#include "core/net/peer_session.h"
#include "core/net/remote_calls.h"
#include "core/net/server_admission.h"
#include "core/net/server_peers.h"
#include "core/net/transport.h"
#include "core/net/writer.h"
#include "core/result.h"
#include "core/wait_source.h"

namespace tiltaim {

class NetworkBehaviour;
class Runtime;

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
  bool is_client_connected() const { return mode_ == Mode::Client && client_.accepted(); }
  // The client's accepted connection was lost and it is connecting again at once to the same
  // desktop, without leaving the scene (see "Ends" below).
  bool is_client_resuming() const { return mode_ == Mode::Client && client_.resuming(); }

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
  const std::vector<std::optional<NetworkConnection>>& connection_slots() const {
    return admission_.slots();
  }

  // Raised on the owning client when its player object has started as the local player.
  Event<GameObject*> local_player_started;

  // --- pairing ---
  // Server: opens pairing for `length_s` seconds (0: config().pairing_window_s) from now, or
  // closes it, refusing the requests that wait. Nothing while no server runs.
  void open_pairing(double length_s = 0.0);
  void close_pairing();
  // Server: seconds until pairing closes; 0 while it is closed.
  double pairing_left_s() const;
  bool pairing_open() const { return pairing_left_s() > 0.0; }
  // Server: the pending pairing requests, oldest first; the oldest alone, or nothing.
  std::vector<PairingRequest> pairing_requests() const;
  std::optional<PairingRequest> pairing_request() const;
  // Server: the desktop's user accepted request `connection` (its phone is trusted from now on
  // and admitted) or refused it (the phone is told, and waits pairing_retry_wait_s before it
  // may ask again). False, changing nothing, when that request is no longer pending.
  bool accept_pairing(ConnectionId connection);
  bool refuse_pairing(ConnectionId connection);
  // Client: the code to show while the desktop's user decides; empty at any other time.
  const std::string& pairing_code() const { return client_.pairing_code(); }
  // Client: why it last stopped (None before its first stop); is_passing() tells whether the
  // same attempt may succeed later by itself.
  ClientStopReason last_client_stop() const { return client_.last_stop(); }
  // Client: the desktop's identity once its handshake message was read (this connection).
  const std::optional<PeerIdentity>& server_identity() const { return client_.server_identity(); }

  // --- frame loop ---
  // Waits up to timeout_s for network input and dispatches it on this thread; returns the
  // number of transport events handled, early once there was one.
  int service(double timeout_s);
  // Sends queued packets now.
  void flush();
  int wait_descriptor() const override;
  void wait_sockets(std::vector<WaitSocket>& sockets) const override;
  double wake_within_s() const override;
  int dispatch() override { return service(0.0); }
  // Server: sends the changes of dirty objects and clears their masks; then flush().
  void post_update();

  const NetworkStats& stats() const { return stats_; }
  // The spawned object with this id in this process, or nullptr.
  GameObject* find_object(NetId net_id) const;
  size_t spawned_count() const { return replication_.spawned_count(); }

 private:
  // Their calls and destroyed identities reach the replication part through the layer.
  friend class NetworkBehaviour;
  friend class NetworkIdentity;
  class Events;
  enum class Mode { Offline, Server, Client };

  // transport events, dispatched to the parts
  void handle_connected(PeerId peer);
  void handle_disconnected(PeerId peer, DisconnectCause cause);
  void handle_received(PeerId peer, std::span<const std::uint8_t> bytes);
  void server_receive(PeerId peer, ServerPeer& state, const Message& message, Arrival arrival);

  // NetworkBehaviour's calls: the header goes into the shared writer, then the call is sent to
  // the server (a command) or to every accepted client (a remote call).
  Writer* open_call(NetworkBehaviour& sender, RemoteCallKind kind, const RemoteCall& call);
  void send_call(RemoteCallKind kind, const RemoteCall& call);
  void forget_identity(NetworkIdentity& identity) { replication_.forget_identity(identity); }

  void said_goodbye(PeerId peer, ServerPeer& state);

  // stopping
  // Sends the sealed goodbye of a deliberate end: the client's to its server, the server's to
  // every accepted phone.
  void say_goodbye();
  // Client: connects again at once after its accepted connection was lost; false when it may
  // not (the previous try was too recent), and then the client stops as for any loss.
  bool resume_client(DisconnectCause cause);
  // Client: an attempt to come back failed for a passing reason while the desktop still keeps
  // the place (resume_window_s): connects again at once, in the same scene. False when it may
  // not, and the client stops.
  bool retry_resume(ClientStopReason reason, const std::string& why);
  void client_stopped(ClientStopReason reason, const std::string& why, LogLevel level,
                      double flush_timeout_s);
  void change_scene(const std::string& name);
  VoidResult require_security(const char* starting) const;
  Runtime* runtime() const { return replication_.runtime(); }

  std::unique_ptr<Transport> transport_;
  NetworkConfig config_;
  std::unique_ptr<Events> events_;
  Mode mode_ = Mode::Offline;
  std::string address_;
  ConnectSettings connect_settings_;      // client: of the last start, for resuming
  std::optional<double> last_resume_s_;   // client: monotonic start of the latest resumption
  std::optional<double> resume_until_s_;  // client: attempts to come back go on until then
  NetworkStats stats_;
  ServerPeers peers_;  // server: every transport connection, admitted or not
  PeerMessaging messaging_;
  ObjectReplication replication_;
  ServerAdmission admission_;
  ClientSide client_;
};

}  // namespace tiltaim
