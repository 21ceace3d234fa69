#include "core/render/world_painter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/game_object.h"
#include "core/render/camera.h"
#include "core/render/mesh_renderer.h"
#include "core/render/particle_system.h"
#include "core/runtime.h"
#include "core/world_transform.h"

namespace tiltaim {
namespace {

// An object's placement as a matrix: world = m · local + t, m = rotation · scale.
struct Affine {
  Vec3 cx, cy, cz;  // columns
  Vec3 t;

  explicit Affine(const WorldPose& p)
      : cx(rotate(p.rotation, {p.scale.x, 0, 0})),
        cy(rotate(p.rotation, {0, p.scale.y, 0})),
        cz(rotate(p.rotation, {0, 0, p.scale.z})),
        t(p.position) {}
  Vec3 operator()(Vec3 v) const { return t + cx * v.x + cy * v.y + cz * v.z; }
};

Colour times(Colour a, Colour b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The camera's projection, with the per-frame constants worked out once.
struct Projector {
  Camera::View view;
  float fx, fy, cx, cy;

  explicit Projector(const Camera::View& v)
      : view(v),
        fx(v.viewport_px.x * 0.5f / v.half_width),
        fy(v.viewport_px.y * 0.5f / v.half_height),
        cx(v.viewport_px.x * 0.5f),
        cy(v.viewport_px.y * 0.5f) {}

  // Whether a sphere lies wholly beyond one side of the view (left, right, top or bottom): then
  // every point of it projects beyond that edge of the window, and nothing of it would show.
  bool beyond_a_side(Vec3 centre, float radius) const {
    const Vec3 d = centre - view.position;
    const float depth = dot(d, view.forward);
    const float x = dot(d, view.right), y = dot(d, view.up);
    // Signed distances to the side planes through the eye, outward positive.
    const float across = std::abs(x) - view.half_width * depth;
    const float upwards = std::abs(y) - view.half_height * depth;
    return across > radius * std::sqrt(1.0f + view.half_width * view.half_width) ||
           upwards > radius * std::sqrt(1.0f + view.half_height * view.half_height);
  }

  // Window pixels and depth; false behind the near plane.
  bool project(Vec3 p, Vec2& px, float& depth) const {
    const Vec3 d = p - view.position;
    depth = dot(d, view.forward);
    if (depth < view.near_clip_wu) return false;
    px = {cx + dot(d, view.right) / depth * fx, cy - dot(d, view.up) / depth * fy};
    return true;
  }
};

// Whether the triangle lies wholly beyond one edge of the window (nothing of it would show).
template <class T>
bool outside(const T& t, Vec2 size) {
  const Vec2 a = t.v[0].position_px, b = t.v[1].position_px, c = t.v[2].position_px;
  return (a.x < 0 && b.x < 0 && c.x < 0) || (a.y < 0 && b.y < 0 && c.y < 0) ||
         (a.x > size.x && b.x > size.x && c.x > size.x) ||
         (a.y > size.y && b.y > size.y && c.y > size.y);
}

}  // namespace

Colour WorldPainter::lit(Colour colour, Vec3 normal) const {
  const Vec3 to_light = normalised(light_direction) * -1.0f;
  const float lambert = std::max(0.0f, dot(normalised(normal), to_light));
  const float light = ambient + (1.0f - ambient) * lambert;
  const float shine = sheen * lambert;
  return {colour.r * light + shine, colour.g * light + shine, colour.b * light + shine, colour.a};
}

void WorldPainter::paint(PaintContext& context) const {
  const Camera* camera = game_object().get_component<Camera>();
  if (!camera) camera = Camera::main();
  if (!camera) return;
  const Projector projector(camera->view());
  const Vec2 size = projector.view.viewport_px;
  context.list().add_rect({0.0f, 0.0f, size.x, size.y}, camera->background);

  triangles_.clear();
  const Runtime& runtime = game_object().runtime();
  const LiveList<MeshRenderer>& renderers = MeshRenderer::live();
  for (size_t r = 0; r < renderers.size(); ++r) {
    const MeshRenderer* renderer = renderers.at(r);
    if (!renderer || &renderer->game_object().runtime() != &runtime) continue;
    const auto* filter = renderer->game_object().get_component<MeshFilter>();
    if (!filter || !filter->mesh) continue;
    const Mesh& mesh = *filter->mesh;
    const Affine place(world_pose(renderer->game_object()));
    // Most blocks wait above the view or lie beyond its sides: one test for the object instead
    // of one for each of its triangles. The sphere holds the mesh's box as placed (each column
    // of the placement as long as its scale), with a little room for rounding.
    Vec3 centre, extents;
    mesh.bounds(centre, extents);
    const float radius = std::sqrt(dot(place.cx, place.cx)) * extents.x +
                         std::sqrt(dot(place.cy, place.cy)) * extents.y +
                         std::sqrt(dot(place.cz, place.cz)) * extents.z;
    if (projector.beyond_a_side(place(centre), radius * 1.001f + 1e-4f)) continue;
    for (size_t s = 0; s < mesh.submeshes.size(); ++s) {
      Colour colour{1, 1, 1, 1};
      if (!renderer->materials.empty()) {
        const Material& m = *renderer->materials[std::min(s, renderer->materials.size() - 1)];
        colour = times(m.base, m.colour);
      }
      if (colour.a <= 0.0f) continue;
      const std::vector<int>& indices = mesh.submeshes[s];
      for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3 a = place(mesh.vertices[static_cast<size_t>(indices[i])]);
        const Vec3 b = place(mesh.vertices[static_cast<size_t>(indices[i + 1])]);
        const Vec3 c = place(mesh.vertices[static_cast<size_t>(indices[i + 2])]);
        const Vec3 n = cross(b - a, c - a);
        if (dot(n, projector.view.position - a) <= 0.0f) continue;  // its back faces us
        Triangle t;
        float da, db, dc;
        if (!projector.project(a, t.v[0].position_px, da) ||
            !projector.project(b, t.v[1].position_px, db) ||
            !projector.project(c, t.v[2].position_px, dc))
          continue;
        if (outside(t, size)) continue;
        const Colour shaded = lit(colour, n);
        for (DrawVertex& v : t.v) v.colour = shaded;
        t.depth = (da + db + dc) * (1.0f / 3.0f);
        triangles_.push_back(t);
      }
    }
  }

  const LiveList<ParticleSystem>& emitters = ParticleSystem::live();
  for (size_t e = 0; e < emitters.size(); ++e) {
    const ParticleSystem* emitter = emitters.at(e);
    if (!emitter || &emitter->game_object().runtime() != &runtime) continue;
    for (const Particle& p : emitter->particles()) {
      Vec2 centre;
      float depth;
      if (!projector.project(p.position_wu, centre, depth)) continue;
      const float half = emitter->size_of(p) * 0.5f / depth * projector.fy;
      if (half <= 0.1f) continue;
      const Colour colour = emitter->colour_of(p);
      const Vec2 corner[4] = {{centre.x - half, centre.y - half},
                              {centre.x + half, centre.y - half},
                              {centre.x + half, centre.y + half},
                              {centre.x - half, centre.y + half}};
      for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        Triangle t;
        t.depth = depth;
        for (int k = 0; k < 3; ++k) t.v[k] = {corner[tri[k]], colour, {}};
        triangles_.push_back(t);
      }
    }
  }

  order_.clear();
  for (std::uint32_t i = 0; i < triangles_.size(); ++i) order_.push_back({triangles_[i].depth, i});
  // Far first; equal depths keep the scene's order, so a frame looks like the last one.
  std::stable_sort(order_.begin(), order_.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  sorted_.clear();
  for (const auto& [depth, i] : order_)
    sorted_.insert(sorted_.end(), std::begin(triangles_[i].v), std::end(triangles_[i].v));
  if (!sorted_.empty()) context.add_triangles(sorted_, TriangleSpace::Window);
}

}  // namespace tiltaim
