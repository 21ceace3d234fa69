#pragma once
// The player object of the program, as main builds it: the registry entry, then the cursor.

#include <cstdint>

#include "connection/network_player_register.h"
#include "core/game_object.h"
#include "link/client_cursor.h"

namespace tiltaim::test {

// The cursor's index among the player object's networked components.
inline constexpr std::uint8_t kCursorComponent = 1;

inline void build_player(GameObject& player) {
  player.add_component<NetworkPlayerRegister>();
  player.add_component<ClientCursor>();
}

}  // namespace tiltaim::test
