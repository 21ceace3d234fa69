#pragma once
// Whole wire messages built by hand, for the peers of tests and fuzz targets that speak the
// protocol themselves instead of through a networking layer.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "core/net/messages.h"
#include "core/net/writer.h"

namespace tiltaim::test {

inline Writer hello_message(std::uint16_t version = kNetworkProtocolVersion) {
  Writer w;
  encode_hello(w, {version, {}});
  return w;
}

inline Writer welcome_message(ConnectionId connection) {
  Writer w;
  encode_welcome(w, {kNetworkProtocolVersion, connection});
  return w;
}

// A spawn with one full-state slice per component, in component order.
inline Writer spawn_message(NetId net_id, bool local_player,
                            std::initializer_list<std::span<const std::uint8_t>> states) {
  SpawnMessage spawn;
  spawn.net_id = net_id;
  spawn.local_player = local_player;
  spawn.component_count = static_cast<std::uint32_t>(states.size());
  std::size_t i = 0;
  for (const auto state : states) spawn.states[i++] = state;
  Writer w;
  encode_spawn(w, spawn);
  return w;
}

}  // namespace tiltaim::test
