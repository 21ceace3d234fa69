#pragma once
// Draws the 3D world as its object's camera sees it: the camera's background over its picture
// (the window, or the part of it the camera's rect gives, with the surround colour around it and
// everything of the world clipped to it), then every shown mesh (an active MeshRenderer with a
// MeshFilter) and every particle, as flat-shaded triangles sorted back to front (painter's order by
// each triangle's mean depth), in one triangle command. Only the front of a triangle is drawn
// (core/render/mesh.h), so closed meshes lose their far sides and two-sided fragments show
// whichever side faces the camera.
//
// Shading, per triangle: its colour is the material's base × tint, lit by one directional light
// (ambient + diffuse) plus a faint sheen on lit faces, so black stone still shows its faces.
// Particles are camera-facing squares in their own colour, unlit.
//
// Static meshes (MeshRenderer::is_static: the room the world is seen in) are drawn first, with
// the background, sorted among themselves, as the draw list's static layer; everything else is
// drawn over them. So that nothing shows through the room, a triangle whose corners all lie
// behind drawn faces of the room, where those faces cover them on the picture, is not drawn.
//
// Put it on the camera's object, under no canvas: the world then draws behind every canvas.

#include <array>
#include <vector>

#include "core/colour.h"
#include "core/render/mesh.h"
#include "core/ui/custom_paint.h"
#include "core/vector.h"

namespace tiltaim {

class WorldPainter : public CustomPaint {
  TILTAIM_COMPONENT(WorldPainter)
 public:
  // World frame, the way the light travels: from above, left and behind the camera, so the
  // faces towards the camera are lit most, then the tops, then the left sides.
  Vec3 light_direction{0.3f, -0.5f, 0.8f};
  float ambient = 0.5f;  // 0 to 1: light on faces turned away
  float sheen = 0.14f;   // added to the lit faces' channels, 0 to 1
  // What the window shows around the camera's picture when the picture fills only a part of it
  // (Camera::rect); the world is drawn inside the picture only.
  Colour surround{0.0f, 0.0f, 0.0f, 1.0f};

  // A face of that colour turned towards `normal` (world frame, any length), as drawn.
  Colour lit(Colour colour, Vec3 normal) const;

  void paint(PaintContext& context) const override;

 private:
  struct Triangle {
    float depth;
    DrawVertex v[3];
  };
  // A drawn face of the room: its plane (unit normal towards the camera's side, world frame) and
  // its corners on the picture (window pixels).
  struct Occluder {
    Vec3 normal;
    float offset_wu;  // dot(normal, a point of the face)
    std::array<Vec2, 3> corners_px;
  };
  void sort_and_add(std::vector<Triangle>& triangles, PaintContext& context) const;

  // Scratch kept between frames so a frame does not allocate.
  mutable std::vector<Triangle> triangles_;
  mutable std::vector<Occluder> occluders_;
  struct MeshBounds {
    const Mesh* mesh;
    Vec3 centre, extents;
  };
  mutable std::vector<MeshBounds> bounds_;
  mutable std::vector<std::pair<float, std::uint32_t>> order_;
  mutable std::vector<DrawVertex> sorted_;
};

}  // namespace tiltaim
