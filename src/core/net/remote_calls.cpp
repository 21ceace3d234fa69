/*
 * Keeps one type's declared calls in a flat list and searches it linearly, by id or by name, while
 * add() makes sure that no id occurs twice.
 */
#include "core/net/remote_calls.h"

#include <cassert>

#include "core/log.h"

namespace tiltaim {

const RemoteCall* RemoteCallTable::find(RemoteCallKind kind, std::uint16_t id) const {
  for (const auto& c : calls_)
    if (c.id == id && c.kind == kind) return &c;
  return nullptr;
}

const RemoteCall* RemoteCallTable::find(RemoteCallKind kind, std::string_view name) const {
  for (const auto& c : calls_)
    if (c.kind == kind && c.name == name) return &c;
  return nullptr;
}

void RemoteCallTable::add(RemoteCallKind kind, std::string_view name, Delivery delivery,
                          std::uint8_t channel, std::string_view signature,
                          std::function<bool(NetworkBehaviour&, Reader&)> invoke) {
  const std::uint16_t id = remote_call_id(name);
  for (const auto& c : calls_) {
    // The kind is left out of this test, so a command and a remote call of one type cannot share a
    // name either.
    if (c.id == id) {
      // Two names of one component type that hash alike cannot be told apart on the wire.
      log_error("remote call " + std::string(name) + " is declared twice or collides with " +
                c.name + "; rename one of them");
      assert(false && "remote call declared twice or hash collision: rename one");
      // With asserts compiled out, the first declaration stays and the later one is dropped.
      return;
    }
  }
  // Growing the vector can move its entries, so a pointer from find() holds only until the next
  // add().
  calls_.push_back(
      {kind, std::string(name), id, delivery, channel, std::string(signature), std::move(invoke)});
}

}  // namespace tiltaim
