#pragma once
// Draws the 3D world as its object's camera sees it: the camera's background over the window,
// then every shown mesh (an active MeshRenderer with a MeshFilter) and every particle, as
// flat-shaded triangles sorted back to front (painter's order by each triangle's mean depth), in
// one triangle command. Only the front of a triangle is drawn (core/render/mesh.h), so closed
// meshes lose their far sides and two-sided fragments show whichever side faces the camera.
//
// Shading, per triangle: its colour is the material's base × tint, lit by one directional light
// (ambient + diffuse) plus a faint sheen on lit faces, so black stone still shows its faces.
// Particles are camera-facing squares in their own colour, unlit.
//
// Put it on the camera's object, under no canvas: the world then draws behind every canvas.

#include <vector>

#include "core/colour.h"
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

  // A face of that colour turned towards `normal` (world frame, any length), as drawn.
  Colour lit(Colour colour, Vec3 normal) const;

  void paint(PaintContext& context) const override;

 private:
  struct Triangle {
    float depth;
    DrawVertex v[3];
  };
  // Scratch kept between frames so a frame does not allocate.
  mutable std::vector<Triangle> triangles_;
  mutable std::vector<std::pair<float, std::uint32_t>> order_;
  mutable std::vector<DrawVertex> sorted_;
};

}  // namespace tiltaim
