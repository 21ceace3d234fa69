#pragma once

namespace tiltaim {

class Runtime;

// Registers the boot scene, "Lobby", "Game" and "Cubezap" with their builders.
void register_scenes(Runtime& runtime);

}  // namespace tiltaim
