/*
 * Breaks a mesh into physics fragments in a routine that spans two waits. After the first it walks
 * each sub-mesh's indices in threes and builds an object per triangle with its own mesh, renderer,
 * optional box and rigid body; after the second it may remove the source object. The references to
 * the object, its renderer and the runtime are kept across the waits, so all of them must still
 * exist when the routine resumes.
 */
#include "minigame/triangle_explosion.h"

#include <memory>
#include <string>

#include "core/game_object.h"
#include "core/physics/box_collider_2d.h"
#include "core/physics/box_collider_3d.h"
#include "core/physics/rigidbody_3d.h"
#include "core/project_settings.h"
#include "core/random.h"
#include "core/render/mesh_renderer.h"
#include "core/runtime.h"
#include "core/world_transform.h"

namespace tiltaim {
namespace {

// One triangle of `mesh` as a mesh of its own, listed both ways round so it shows from both
// sides.
std::shared_ptr<Mesh> triangle_mesh(const Mesh& mesh, const std::vector<int>& indices, size_t i) {
  auto t = std::make_shared<Mesh>();
  for (size_t k = 0; k < 3; ++k) {
    const auto v = static_cast<size_t>(indices[i + k]);
    // An index past the vertices throws here, while a missing normal or UV becomes a zero value,
    // which keeps all three arrays at three entries.
    t->vertices.push_back(mesh.vertices.at(v));
    t->normals.push_back(v < mesh.normals.size() ? mesh.normals[v] : Vec3{});
    t->uvs.push_back(v < mesh.uvs.size() ? mesh.uvs[v] : Vec2{});
  }
  // These indices count into the new mesh's own three vertices, not into the source mesh.
  t->submeshes.push_back({0, 1, 2, 2, 1, 0});
  return t;
}

}  // namespace

Routine TriangleExplosion::SplitMesh(AfterSplit destroy, FragmentColliders collider) {
  GameObject& object = game_object();
  Runtime& runtime = object.runtime();
  auto* renderer = object.get_component<MeshRenderer>();
  // Only disabled, not removed: its materials are still read after the wait.
  if (renderer) renderer->set_enabled(false);
  if (auto* box = object.get_component<BoxCollider2D>()) box->set_enabled(false);

  // No deformable meshes here, so the plain mesh's object always waits one frame first.
  co_await next_frame();
  // Off before the fragments appear in the same place, so they do not start inside the object's
  // own box.
  if (auto* box = object.get_component<BoxCollider3D>()) box->set_enabled(false);

  const auto* filter = object.get_component<MeshFilter>();
  // Holding the shared pointer keeps the mesh alive through the loop. With no mesh there are no
  // fragments, but the final wait and removal still happen.
  const std::shared_ptr<const Mesh> mesh = filter ? filter->mesh : nullptr;
  if (mesh) {
    const WorldPose pose = world_pose(object);
    for (size_t s = 0; s < mesh->submeshes.size(); ++s) {
      const std::vector<int>& indices = mesh->submeshes[s];
      std::shared_ptr<Material> material;
      // Sub-meshes beyond the material list use its last entry: with 2 materials, sub-mesh 3 gets
      // number 1. The empty test must come first, as size() - 1 would wrap around on an empty
      // list.
      if (renderer && !renderer->materials.empty())
        material = renderer->materials[std::min(s, renderer->materials.size() - 1)];
      // An incomplete triple at the end is dropped: 8 indices give triangles at 0 and 3 only.
      for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        GameObject& fragment = runtime.create_object("Triangle " + std::to_string(i / 3));
        fragment.set_layer(kLayerParticle);
        // The fragment has no parent, so the world pose can serve as its local one, and vertices
        // copied in mesh space land where the object showed them.
        fragment.transform() = {pose.position, pose.rotation, pose.scale};
        const auto piece = triangle_mesh(*mesh, indices, i);
        fragment.add_component<MeshFilter>().mesh = piece;
        auto& drawn = fragment.add_component<MeshRenderer>();
        if (material) drawn.materials.push_back(material);
        if (collider == FragmentColliders::Yes) {
          Vec3 centre, extents;
          piece->bounds(centre, extents);
          // Set before the rigid body wakes below, which takes the box as its shape.
          auto& box = fragment.add_component<BoxCollider3D>();
          // Extents are half sizes: a triangle (0,0,0), (2,0,0), (0,1,0) gives a box of (2, 1, 0)
          // centred at (1, 0.5, 0).
          box.size_wu = extents * 2.0f;
          box.centre_wu = centre;
        }
        auto& rb = fragment.add_component<Rigidbody3D>();
        const float force_n = static_cast<float>(Random::range_inclusive(300, 499));
        // Drawn anew for each fragment, like the force, so neighbouring triangles do not fly off
        // as one sheet.
        const Vec3 centre =
            pose.position +
            Vec3{Random::range(-0.5f, 0.5f), Random::range(0.0f, 0.5f), Random::range(-0.5f, 0.5f)};
        rb.add_explosion_force(force_n, centre, kExplosionRadius_wu);
        runtime.destroy(fragment, 5.0f + Random::range(0.0f, 5.0f));
      }
    }
  }

  co_await wait_seconds(kRemoveAfter_s);
  if (destroy == AfterSplit::Destroy) runtime.destroy(object);
}

}  // namespace tiltaim
