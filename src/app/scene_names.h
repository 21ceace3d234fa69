#pragma once
// Scene names are literals that code compares and loads.

namespace tiltaim {

inline constexpr const char* kSceneBoot = "Boot";
inline constexpr const char* kSceneLobby = "Lobby";
inline constexpr const char* kSceneGame = "Game";
inline constexpr const char* kSceneCubezap = "Cubezap";

}  // namespace tiltaim
