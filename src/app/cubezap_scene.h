#pragma once
// The "Cubezap" scene's data, built in code: the play field in world units, the block template,
// the wave curves and the effects. The scene builder (scene_part_minigame.cpp) puts them
// together with the camera and the display; tests and the bench build the field alone.
//
// Field (world units, x right, y up, the field's plane z = 0): the floor's top at y = 0, walls
// whose inner faces are at x = 0 and x = 32, the spawn line 28 wu wide at y = 21 (above the
// picture's top edge, so blocks fall into view), and the loss zone, a band across the field from
// y = 13.5 to 15. The template block is a cube of 1 wu; each block is stretched 1 to 4 times on
// each axis, so blocks are 1 to 4 wu wide and tall and as deep (about z = 0).

#include "core/float_curve.h"
#include "core/handle.h"
#include "core/object_template.h"

namespace tiltaim {

class GameObject;
class Runtime;
class SpawnCube;
class ShootAndReload;

namespace cubezap {

inline constexpr float kFieldWidth_wu = 32.0f;
inline constexpr float kWallHeight_wu = 22.0f;
inline constexpr float kSpawnHeight_wu = 21.0f;
inline constexpr float kSpawnLineWidth_wu = 28.0f;
inline constexpr float kLossZoneBottom_wu = 13.5f;
inline constexpr float kLossZoneTop_wu = 15.0f;
// The main camera: on the field's centre line, looking along +z at the field's plane.
inline constexpr float kCameraX_wu = 16.0f;
inline constexpr float kCameraY_wu = 9.3f;
inline constexpr float kCameraZ_wu = -26.0f;
inline constexpr float kCameraFieldOfView_deg = 40.0f;
// The field's part of the window: all of the scene's canvas below this many canvas pixels from
// its top (the desktop's options bar and the heads-up display's row of cards lie above it).
inline constexpr float kFieldAreaTop_px = 240.0f;

// Blocks per wave and seconds per wave by game clock (seconds). A first-time player meets one
// block every few seconds and is overrun after about a minute; the pace keeps rising, so a good
// player lasts several minutes and nobody lasts for ever.
FloatCurve spawn_curve();
FloatCurve wave_duration_curve();

ObjectTemplate block_template();
ObjectTemplate impact_effect_template();

struct Field {
  Ref<GameObject> root;
  Ref<SpawnCube> spawner;
  Ref<GameObject> loss_zone;
};
// The floor, walls, loss zone, spawner (with the block template and curves) and the game's
// status and scoring, under one root object.
Field build_field(Runtime& runtime);

// The main camera, looking at the field.
GameObject& build_camera(Runtime& runtime);

}  // namespace cubezap
}  // namespace tiltaim
