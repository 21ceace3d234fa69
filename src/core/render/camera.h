#pragma once
// A perspective camera on its object: it looks along the object's forward axis (+z of its
// rotation) with the object's up (+y) at the top of the picture. The main camera is the first
// active one. Pixels are window pixels, origin top-left, y downwards (the input model's frame);
// depth is the distance from the camera along its view direction, in world units.

#include <optional>

#include "core/colour.h"
#include "core/component.h"
#include "core/vector.h"

namespace tiltaim {

// A part of the window, in fractions of its size from its top-left corner.
struct ViewportRect {
  float x = 0.0f, y = 0.0f;  // the part's top-left corner
  float w = 1.0f, h = 1.0f;
  friend constexpr bool operator==(const ViewportRect&, const ViewportRect&) = default;
};

struct ScreenPoint {
  Vec2 position_px;
  float depth_wu = 0.0f;
};

class Camera : public Component {
  TILTAIM_COMPONENT(Camera)
 public:
  float field_of_view_deg = 60.0f;  // vertical, from the top edge of the picture to the bottom
  float near_clip_wu = 0.3f;        // nothing nearer than this is drawn
  Colour background{0.05f, 0.06f, 0.09f, 1.0f};
  // The window's size in pixels when there is no window; with one, the window's size.
  Vec2 viewport_px{1920.0f, 1080.0f};
  // The part of the window the picture fills (all of it by default); its shape is the picture's.
  // Pixels stay window pixels everywhere: a point shows at its place inside this part.
  ViewportRect rect;

  // The window's size in pixels: its drawable size, or viewport_px without a window.
  Vec2 viewport() const;

  // The first active and enabled camera, or nullptr.
  static Camera* main();

  // The world point under a pixel at a depth along the view direction.
  Vec3 screen_to_world(Vec2 position_px, float depth_wu) const;
  // Where a world point shows; empty when it lies behind the near plane.
  std::optional<ScreenPoint> world_to_screen(Vec3 point_wu) const;

  // The camera's frame in the world, for drawing: position, unit axes and the picture.
  struct View {
    Vec3 position;
    Vec3 right, up, forward;
    float half_height;  // tan(fov / 2): the picture's half height at depth 1
    float half_width;   // the same scaled by the aspect ratio
    Vec2 origin_px;     // the picture's top-left corner in the window
    Vec2 viewport_px;   // the picture's size
    float near_clip_wu;

    // Where a world point shows; empty when it lies behind the near plane.
    std::optional<ScreenPoint> to_screen(Vec3 point_wu) const;
  };
  View view() const;
};

}  // namespace tiltaim
