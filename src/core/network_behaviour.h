#pragma once
// Base of the components of networked objects (player objects). The networking layer spawns an
// object in the server process and in every client, with the same components in the same order;
// each process has its own copy of every field, and three things keep the copies in touch:
//
// - Commands: the owning client calls send_command("CmdFire", args...); the server's copy runs
//   the handler declared for that name. Sent only with an active client connection (else the
//   error "Command function CmdFire called on server."); the server runs it only when it is a
//   server (else "Command CmdFire called on client.") and only when the sending connection owns
//   the object (else it is refused: dropped, one log line).
// - Remote calls: the server calls send_rpc("RpcFireDone", args...); every client holding the
//   object runs the handler. Sent only by an active server (else "RPC Function RpcFireDone
//   called on client."); run only by a client (else "RPC RpcFireDone called on server.").
// - Replicated state, server to clients: set_dirty_bit(bits) marks a change; once per frame,
//   after the late update, the layer calls on_serialize(writer, StatePart::Changes) on every
//   component with a non-zero mask, sends what it wrote when it returns true, and clears the
//   mask. A client that receives the object for the first time gets
//   on_serialize(writer, StatePart::Full) of every component.
//   The usual update writer puts the mask first, as the layer's packed unsigned 32-bit integer:
//
//     bool on_serialize(Writer& w, StatePart part) override {
//       if (part == StatePart::Full) { w.write_i32(mode_); return true; }
//       w.write_packed_u32(dirty_mask());
//       if (dirty_mask() & 1u) { w.write_i32(mode_); return true; }
//       return false;
//     }
//
// Declaring the calls, once per component type:
//
//     void declare_remote_calls(RemoteCallTable& calls) override {
//       // void handle_update_mouse_position(float x, float y): screen fractions
//       calls.command("CmdUpdateMousePosition", &ClientCursor::handle_update_mouse_position,
//                     Delivery::UnreliableSequenced);
//       calls.command("CmdFire", &ClientCursor::handle_fire);
//       calls.rpc("RpcFireDone", &ClientCursor::handle_fire_done);
//     }
//     void CmdFire() { send_command("CmdFire"); }
//
// Arguments must match the declared handler's types exactly (float, not double); a mismatch is
// a programming error, logged, and nothing is sent.

#include <cstdint>
#include <string_view>

#include "core/component.h"
#include "core/handle.h"
#include "core/net/messages.h"
#include "core/net/reader.h"
#include "core/net/remote_calls.h"
#include "core/net/writer.h"

namespace tiltaim {

class NetworkIdentity;
class NetworkLayer;
class ObjectReplication;

// What a state message of one component holds: its whole state (a client's first copy of the
// object), or the changes its dirty mask names.
enum class StatePart { Full, Changes };

class NetworkBehaviour : public Component {
 public:
  // This process runs an active server and this object is one of its spawned objects.
  bool is_server() const;
  // This process has an active client connection and this object came from its server.
  bool is_client() const;
  // This is the owning client's copy of its own player object.
  bool is_local_player() const;
  // This process may send commands for the object: the owning client. False on the server.
  bool has_authority() const;
  // The object's network id, the same in every process; 0 while not spawned.
  NetId net_id() const;
  // Server: the connection that owns the object; 0 elsewhere.
  ConnectionId connection_to_client() const;
  // The object's identity while spawned, else nullptr.
  NetworkIdentity* network_identity() const { return identity_.get(); }

  // --- replicated state ---
  void set_dirty_bit(std::uint32_t bits) { dirty_mask_ |= bits; }
  std::uint32_t dirty_mask() const { return dirty_mask_; }
  void clear_all_dirty_bits() { dirty_mask_ = 0; }

  // Writes this component's state; returns whether it wrote a change. The default writes
  // nothing and reports none.
  virtual bool on_serialize(Writer& writer, StatePart part);
  // Reads what on_serialize wrote. The reader holds exactly this component's bytes; reading past
  // them yields zeros and is counted as a malformed message, so store what was read only when
  // reader.ok() still holds. The default reads nothing.
  virtual void on_deserialize(Reader& reader, StatePart part);

 protected:
  // Called once per component type, on the first instance that needs its table.
  virtual void declare_remote_calls(RemoteCallTable& calls) { (void)calls; }

  // After spawning in the server process, once.
  virtual void on_start_server() {}
  // After spawning in a client process and reading the full state, once.
  virtual void on_start_client() {}
  // After on_start_client on the owning client's copy of its player object.
  virtual void on_start_local_player() {}
  // Server: the owning connection ended without its phone's goodbye. The object stays, with
  // no owner, while the server keeps the phone's place; what the phone held (a button down)
  // must not stay held meanwhile.
  virtual void on_owner_lost() {}

  template <class... A>
  void send_command(std::string_view name, const A&... args) {
    if (Writer* w = begin_send(RemoteCallKind::Command, name, ArgSignature<A...>::value)) {
      (ArgCode<std::decay_t<A>>::write(*w, args), ...);
      finish_send();
    }
  }
  template <class... A>
  void send_rpc(std::string_view name, const A&... args) {
    if (Writer* w = begin_send(RemoteCallKind::Rpc, name, ArgSignature<A...>::value)) {
      (ArgCode<std::decay_t<A>>::write(*w, args), ...);
      finish_send();
    }
  }
  // For a call declared with a Reader& handler: the arguments are `payload`'s bytes.
  void send_command_raw(std::string_view name, const Writer& payload);
  void send_rpc_raw(std::string_view name, const Writer& payload);

 private:
  friend class ObjectReplication;  // builds the objects, reads the masks, opens the calls
  friend class NetworkIdentity;

  const RemoteCallTable& remote_calls() const;
  // Checks the transport rules and the declaration; on success returns the layer's message
  // writer with the call's header written.
  Writer* begin_send(RemoteCallKind kind, std::string_view name, std::string_view signature);
  void finish_send();
  NetworkLayer* layer() const;

  Ref<NetworkIdentity> identity_;
  std::uint8_t component_index_ = 0;
  std::uint32_t dirty_mask_ = 0;
  mutable const RemoteCallTable* calls_ = nullptr;
  const RemoteCall* sending_ = nullptr;
};

}  // namespace tiltaim
