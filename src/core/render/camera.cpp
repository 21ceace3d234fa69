#include "core/render/camera.h"

#include <cmath>
#include <numbers>

#include "core/game_object.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/window.h"
#include "core/world_transform.h"

namespace tiltaim {

Camera* Camera::main() {
  return Runtime::exists() ? Runtime::current().find_first_active<Camera>() : nullptr;
}

Vec2 Camera::viewport() const {
  if (const Window* window = platform().window) {
    const Resolution size = window->size_px();
    return {static_cast<float>(size.width_px), static_cast<float>(size.height_px)};
  }
  return viewport_px;
}

Camera::View Camera::view() const {
  const WorldPose pose = world_pose(game_object());
  View v;
  v.position = pose.position;
  v.right = rotate(pose.rotation, {1, 0, 0});
  v.up = rotate(pose.rotation, {0, 1, 0});
  v.forward = rotate(pose.rotation, {0, 0, 1});
  v.half_height = std::tan(field_of_view_deg * 0.5f * std::numbers::pi_v<float> / 180.0f);
  const Vec2 window = viewport();
  v.origin_px = {window.x * rect.x, window.y * rect.y};
  v.viewport_px = {window.x * rect.w, window.y * rect.h};
  const float aspect = v.viewport_px.y > 0.0f ? v.viewport_px.x / v.viewport_px.y : 1.0f;
  v.half_width = v.half_height * aspect;
  v.near_clip_wu = near_clip_wu;
  return v;
}

Vec3 Camera::screen_to_world(Vec2 position_px, float depth_wu) const {
  const View v = view();
  const Vec2 size = v.viewport_px;
  const Vec2 p = position_px - v.origin_px;
  const float nx = size.x > 0 ? p.x / size.x * 2.0f - 1.0f : 0.0f;
  const float ny = size.y > 0 ? 1.0f - p.y / size.y * 2.0f : 0.0f;
  // A ray whose forward part is 1, so its length along the view direction is the depth.
  const Vec3 ray = v.forward + v.right * (nx * v.half_width) + v.up * (ny * v.half_height);
  return v.position + ray * depth_wu;
}

std::optional<ScreenPoint> Camera::world_to_screen(Vec3 point_wu) const {
  return view().to_screen(point_wu);
}

std::optional<ScreenPoint> Camera::View::to_screen(Vec3 point_wu) const {
  const Vec3 d = point_wu - position;
  const float depth = dot(d, forward);
  if (depth < near_clip_wu) return std::nullopt;
  const float nx = dot(d, right) / (depth * half_width);
  const float ny = dot(d, up) / (depth * half_height);
  return ScreenPoint{{origin_px.x + (nx + 1.0f) * 0.5f * viewport_px.x,
                      origin_px.y + (1.0f - ny) * 0.5f * viewport_px.y},
                     depth};
}

}  // namespace tiltaim
