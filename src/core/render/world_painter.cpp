#include "core/render/world_painter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/game_object.h"
#include "core/physics/step_blend.h"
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

  // The rotation's matrix straight from the (unit) quaternion, its columns times the scale.
  explicit Affine(const WorldPose& p) : t(p.position) {
    const Quat& q = p.rotation;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    cx = Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * p.scale.x;
    cy = Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * p.scale.y;
    cz = Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * p.scale.z;
  }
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
        cx(v.origin_px.x + v.viewport_px.x * 0.5f),
        cy(v.origin_px.y + v.viewport_px.y * 0.5f) {}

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

// Whether the triangle lies wholly beyond one edge of the picture (nothing of it would show).
template <class T>
bool outside(const T& t, const WindowRect& picture) {
  const Vec2 a = t.v[0].position_px, b = t.v[1].position_px, c = t.v[2].position_px;
  const float left = picture.x, top = picture.y, right = picture.right(), bottom = picture.bottom();
  return (a.x < left && b.x < left && c.x < left) || (a.y < top && b.y < top && c.y < top) ||
         (a.x > right && b.x > right && c.x > right) ||
         (a.y > bottom && b.y > bottom && c.y > bottom);
}

// The object's mesh holder, as get_component<MeshFilter> finds it but without a type look-up
// per component: asked of every renderer in the world each frame.
const MeshFilter* mesh_filter_on(const GameObject& object) {
  for (const auto& component : object.components())
    if (const MeshFilter* filter = component->as_mesh_filter(); filter && !component->destroying())
      return filter;
  return nullptr;
}

// Whether the point lies within the triangle (either way round) or on its edge.
bool covers(const std::array<Vec2, 3>& t, Vec2 p) {
  const auto side = [](Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  };
  const float s0 = side(t[0], t[1], p), s1 = side(t[1], t[2], p), s2 = side(t[2], t[0], p);
  return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

}  // namespace

Colour WorldPainter::lit(Colour colour, Vec3 normal) const {
  const Vec3 to_light = normalised(light_direction) * -1.0f;
  const float lambert = std::max(0.0f, dot(normalised(normal), to_light));
  const float light = ambient + (1.0f - ambient) * lambert;
  const float shine = sheen * lambert;
  return {colour.r * light + shine, colour.g * light + shine, colour.b * light + shine, colour.a};
}

// How far behind a face of the room a triangle must lie to be hidden by it, in world units: a
// block's side flush against a wall sinks into it by a few thousandths (the physics' contact
// slop) and must still show.
constexpr float kBehindRoom_wu = 0.02f;

void WorldPainter::paint(PaintContext& context) const {
  const Camera* camera = game_object().get_component<Camera>();
  if (!camera) camera = Camera::main();
  if (!camera) return;
  const Projector projector(camera->view());
  const Vec2 window = camera->viewport();
  const WindowRect picture{projector.view.origin_px.x, projector.view.origin_px.y,
                           projector.view.viewport_px.x, projector.view.viewport_px.y};
  // The picture fills only a part of the window: nothing of the world is drawn beyond it.
  const bool part = picture.x > 0.0f || picture.y > 0.0f || picture.right() < window.x ||
                    picture.bottom() < window.y;
  DrawList& list = context.list();
  list.begin_static_layer();
  if (part) {
    list.add_rect({0.0f, 0.0f, window.x, window.y}, surround);
    list.push_clip(picture);
  }
  list.add_rect(picture, camera->background);

  // Whether the room hides every corner of a triangle (in the world, and on the picture): each
  // lies behind the plane of one of the room's drawn faces and within that face on the picture,
  // so the line from the eye to it passes through the face. The faces that hide the corners
  // meet (the floor's two halves, the floor and a wall), so they hide the triangle between.
  //
  // In the mini-game the fragments have no floor in their 3D world (the field's floor and walls
  // collide in 2D only): they fall through the floor and fly through the walls. Once wholly
  // past a face they are not drawn; while they cross it they are drawn whole, over it, for
  // those few frames (the depth sort drew them so too, whenever they were nearer than the
  // face's centre).
  const auto hidden_by_room = [&](const Vec3* corners, const Vec2* corners_px, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      bool hidden = false;
      for (const Occluder& o : occluders_)
        if (dot(o.normal, corners[k]) < o.offset_wu - kBehindRoom_wu &&
            covers(o.corners_px, corners_px[k])) {
          hidden = true;
          break;
        }
      if (!hidden) return false;
    }
    return true;
  };

  const Runtime& runtime = game_object().runtime();
  const LiveList<MeshRenderer>& renderers = MeshRenderer::live();
  // Renderers of one parent follow each other (the blocks under the spawner): its pose, once.
  // Bodies are drawn between their last two physics states (core/physics/step_blend.h).
  DrawnParentPoses parents;
  // The box of a mesh with many vertices, measured once a frame (the blocks share one cube); a
  // mesh of few vertices (a fragment) is measured sooner than looked up.
  constexpr size_t kManyVertices = 12;
  bounds_.clear();
  const auto bounds_of = [&](const Mesh& mesh, Vec3& centre, Vec3& extents) {
    if (mesh.vertices.size() < kManyVertices) return mesh.bounds(centre, extents);
    for (const MeshBounds& b : bounds_)
      if (b.mesh == &mesh) {
        centre = b.centre;
        extents = b.extents;
        return;
      }
    mesh.bounds(centre, extents);
    bounds_.push_back({&mesh, centre, extents});
  };

  // One renderer's front faces in view, appended to triangles_; the static ones' planes become
  // occluders, the others are left out when the room hides them.
  const auto gather = [&](const MeshRenderer& renderer, bool is_static) {
    const GameObject& object = renderer.game_object();
    const MeshFilter* filter = mesh_filter_on(object);
    if (!filter || !filter->mesh) return;
    const Mesh& mesh = *filter->mesh;
    const Affine place(world_pose_under(parents.above(object), drawn_transform(object)));
    // Most blocks wait above the view or lie beyond its sides: one test for the object instead
    // of one for each of its triangles. The sphere holds the mesh's box as placed (each column
    // of the placement as long as its scale), with a little room for rounding.
    Vec3 centre, extents;
    bounds_of(mesh, centre, extents);
    const float radius = std::sqrt(dot(place.cx, place.cx)) * extents.x +
                         std::sqrt(dot(place.cy, place.cy)) * extents.y +
                         std::sqrt(dot(place.cz, place.cz)) * extents.z;
    if (projector.beyond_a_side(place(centre), radius * 1.001f + 1e-4f)) return;
    for (size_t s = 0; s < mesh.submeshes.size(); ++s) {
      Colour colour{1, 1, 1, 1};
      if (!renderer.materials.empty()) {
        const Material& m = *renderer.materials[std::min(s, renderer.materials.size() - 1)];
        colour = times(m.base, m.colour);
      }
      if (colour.a <= 0.0f) continue;
      const std::vector<int>& indices = mesh.submeshes[s];
      for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3 corners[3] = {place(mesh.vertices[static_cast<size_t>(indices[i])]),
                                 place(mesh.vertices[static_cast<size_t>(indices[i + 1])]),
                                 place(mesh.vertices[static_cast<size_t>(indices[i + 2])])};
        const Vec3& a = corners[0];
        const Vec3 n = cross(corners[1] - a, corners[2] - a);
        if (dot(n, projector.view.position - a) <= 0.0f) continue;  // its back faces us
        Triangle t;
        float da, db, dc;
        if (!projector.project(a, t.v[0].position_px, da) ||
            !projector.project(corners[1], t.v[1].position_px, db) ||
            !projector.project(corners[2], t.v[2].position_px, dc))
          continue;
        if (outside(t, picture)) continue;
        const Vec2 corners_px[3] = {t.v[0].position_px, t.v[1].position_px, t.v[2].position_px};
        if (is_static) {
          const Vec3 unit = normalised(n);
          occluders_.push_back({unit, dot(unit, a), {corners_px[0], corners_px[1], corners_px[2]}});
        } else if (!occluders_.empty() && hidden_by_room(corners, corners_px, 3)) {
          continue;
        }
        const Colour shaded = lit(colour, n);
        for (DrawVertex& v : t.v) v.colour = shaded;
        t.depth = (da + db + dc) * (1.0f / 3.0f);
        triangles_.push_back(t);
      }
    }
  };

  // This runtime's static renderers, or its others.
  const auto gather_all = [&](bool is_static) {
    triangles_.clear();
    for (size_t r = 0; r < renderers.size(); ++r) {
      const MeshRenderer* renderer = renderers.at(r);
      if (renderer && renderer->is_static == is_static &&
          &renderer->game_object().runtime() == &runtime)
        gather(*renderer, is_static);
    }
  };

  occluders_.clear();
  gather_all(true);
  sort_and_add(triangles_, context);
  if (part) list.pop_clip();
  list.end_static_layer();
  if (part) list.push_clip(picture);

  gather_all(false);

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
      if (!occluders_.empty() && hidden_by_room(&p.position_wu, &centre, 1)) continue;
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
  sort_and_add(triangles_, context);
  if (part) list.pop_clip();
}

void WorldPainter::sort_and_add(std::vector<Triangle>& triangles, PaintContext& context) const {
  order_.clear();
  for (std::uint32_t i = 0; i < triangles.size(); ++i) order_.push_back({triangles[i].depth, i});
  // Far first; equal depths keep the scene's order, so a frame looks like the last one.
  std::stable_sort(order_.begin(), order_.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  sorted_.clear();
  for (const auto& [depth, i] : order_)
    sorted_.insert(sorted_.end(), std::begin(triangles[i].v), std::end(triangles[i].v));
  if (!sorted_.empty()) context.add_triangles(sorted_, TriangleSpace::Window);
}

}  // namespace tiltaim
