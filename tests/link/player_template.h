#pragma once
// The player object of the program, as main builds it: the registry entry, then the cursor; and
// the networking settings that the cursor tests' runtimes use with it.

#include <cstdint>

#include "connection/network_player_register.h"
#include "core/game_object.h"
#include "core/net/network.h"
#include "link/client_cursor.h"
#include "support/test_security.h"

namespace tiltaim::test {

// The cursor's index among the player object's networked components.
inline constexpr std::uint8_t kCursorComponent = 1;

inline void build_player(GameObject& player) {
  player.add_component<NetworkPlayerRegister>();
  player.add_component<ClientCursor>();
}

// Either role: the server listens on a free port (a client is given the port in its address),
// the program's player object, no scene changes.
inline NetworkConfig link_network_config() {
  NetworkConfig c;
  c.port = 0;
  c.player_template = build_player;
  c.connected_scene.clear();
  c.offline_scene.clear();
  return with_test_security(c);
}

}  // namespace tiltaim::test
