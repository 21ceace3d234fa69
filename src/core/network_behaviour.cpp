/*
 * Answers a component's role questions and sends its remote calls, both through the identity the
 * component was given at spawn. While there is no identity the role queries answer false, and the
 * id queries 0. A send has two halves: begin_send checks the role, the declaration, the argument
 * types and the object, then opens a message; the caller writes the arguments; finish_send hands
 * the message to the layer. A null writer from begin_send means the call was logged and dropped,
 * so finish_send must not follow.
 */
#include "core/network_behaviour.h"

#include <cassert>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "core/log.h"
#include "core/net/network.h"
#include "core/net/network_identity.h"
#include "core/platform.h"

namespace tiltaim {

// Needs both the copy's own side and the layer's current state, so a spawned object stops
// answering true once its layer is no longer a server.
bool NetworkBehaviour::is_server() const {
  const NetworkIdentity* id = identity_.get();
  return id && id->side() == SpawnSide::Server && id->layer() && id->layer()->is_server();
}

bool NetworkBehaviour::is_client() const {
  const NetworkIdentity* id = identity_.get();
  return id && id->side() == SpawnSide::Client && id->layer() && id->layer()->is_client_connected();
}

bool NetworkBehaviour::is_local_player() const {
  const NetworkIdentity* id = identity_.get();
  return id && id->is_local_player();
}

bool NetworkBehaviour::has_authority() const {
  return is_client() && is_local_player();
}

NetId NetworkBehaviour::net_id() const {
  const NetworkIdentity* id = identity_.get();
  return id ? id->net_id() : 0;
}

ConnectionId NetworkBehaviour::connection_to_client() const {
  const NetworkIdentity* id = identity_.get();
  return id && id->side() == SpawnSide::Server ? id->owner() : 0;
}

bool NetworkBehaviour::on_serialize(Writer& /*writer*/, StatePart /*part*/) {
  return false;
}

void NetworkBehaviour::on_deserialize(Reader& /*reader*/, StatePart /*part*/) {}

// The table belongs to the most derived type and is shared by its instances, so a declaration must
// not depend on one instance's fields. Each table sits behind a unique_ptr, so the pointer cached
// in calls_ stays valid when the map grows.
const RemoteCallTable& NetworkBehaviour::remote_calls() const {
  if (!calls_) {
    static std::unordered_map<std::type_index, std::unique_ptr<RemoteCallTable>> tables;
    auto& table = tables[std::type_index(typeid(*this))];
    if (!table) {
      table = std::make_unique<RemoteCallTable>();
      const_cast<NetworkBehaviour*>(this)->declare_remote_calls(*table);
    }
    calls_ = table.get();
  }
  return *calls_;
}

NetworkLayer* NetworkBehaviour::layer() const {
  const NetworkIdentity* id = identity_.get();
  return id ? id->layer() : nullptr;
}

Writer* NetworkBehaviour::begin_send(RemoteCallKind kind, std::string_view name,
                                     std::string_view signature) {
  const bool command = kind == RemoteCallKind::Command;
  // The role rules look at this process's network state, spawned or not.
  NetworkLayer* net = layer() ? layer() : platform().network;
  // An unspawned component falls back to the platform's network, so a call from the wrong role
  // gets this error before the one about the object not being networked.
  if (command && !(net && net->is_client_connected())) {
    log_error("Command function " + std::string(name) + " called on server.");
    return nullptr;
  }
  if (!command && !(net && net->is_server())) {
    log_error("RPC Function " + std::string(name) + " called on client.");
    return nullptr;
  }
  const RemoteCall* call = remote_calls().find(kind, name);
  if (!call) {
    log_error(std::string(type_name()) + " declares no " + (command ? "command " : "remote call ") +
              std::string(name) + ": declare it in declare_remote_calls");
    assert(false && "undeclared remote call: declare it in declare_remote_calls");
    return nullptr;
  }
  if (call->signature != signature) {
    log_error(std::string(name) + " of " + std::string(type_name()) +
              " was sent with arguments \"" + std::string(signature) + "\" but declared with \"" +
              call->signature + "\"; pass exactly the declared types");
    assert(false && "remote call arguments differ from the declared handler's");
    return nullptr;
  }
  const NetworkIdentity* id = identity_.get();
  const SpawnSide side = command ? SpawnSide::Client : SpawnSide::Server;
  // net is the identity's own layer when it has one, so the layer comparison catches an identity
  // without a layer. The side test stops a client copy from sending an RPC even where the process
  // also runs a server.
  if (!id || id->layer() != net || id->side() != side) {
    log_error((command ? "Command " : "RPC ") + std::string(name) + " not sent: " + description() +
              " is not a networked object of this " + (command ? "client" : "server"));
    return nullptr;
  }
  if (command && !id->is_local_player()) {
    log_warning("Command " + std::string(name) + " not sent: this client does not own " +
                description());
    return nullptr;
  }
  // Kept for finish_send, which takes no arguments; a component can therefore have just one send
  // open at a time.
  sending_ = call;
  return net->open_call(*this, kind, *call);
}

// Clears sending_ before handing over the message, so a send that starts during send_call does not
// have its own record wiped afterwards.
void NetworkBehaviour::finish_send() {
  const RemoteCall* call = sending_;
  sending_ = nullptr;
  if (NetworkLayer* net = layer(); net && call) net->send_call(call->kind, *call);
}

// The raw signature must match the declared one, so a call declared with typed arguments is
// refused here.
void NetworkBehaviour::send_command_raw(std::string_view name, const Writer& payload) {
  if (Writer* w = begin_send(RemoteCallKind::Command, name, kRawSignature)) {
    w->write_bytes(payload.bytes());
    finish_send();
  }
}

void NetworkBehaviour::send_rpc_raw(std::string_view name, const Writer& payload) {
  if (Writer* w = begin_send(RemoteCallKind::Rpc, name, kRawSignature)) {
    w->write_bytes(payload.bytes());
    finish_send();
  }
}

}  // namespace tiltaim
