#include "core/render/mesh.h"

#include <algorithm>

namespace tiltaim {

void Mesh::bounds(Vec3& centre, Vec3& extents) const {
  if (vertices.empty()) {
    centre = extents = {};
    return;
  }
  Vec3 lo = vertices.front();
  Vec3 hi = lo;
  for (const Vec3& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  centre = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

std::shared_ptr<const Mesh> unit_cube_mesh() {
  static const std::shared_ptr<const Mesh> cube = [] {
    auto m = std::make_shared<Mesh>();
    m->submeshes.emplace_back();
    // Each face: its outward normal and two edge directions with cross(u, v) = n, so the
    // corners in the order below make triangles whose front is outside.
    struct Face {
      Vec3 n, u, v;
    };
    const Face faces[] = {
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  // front, facing a camera on -z
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // back
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // right
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // left
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   // top
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  // bottom
    };
    for (const Face& f : faces) {
      const int base = static_cast<int>(m->vertices.size());
      const Vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const Vec2& c : corners) {
        m->vertices.push_back((f.n + f.u * c.x + f.v * c.y) * 0.5f);
        m->normals.push_back(f.n);
        m->uvs.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
      }
      for (int i : {0, 1, 2, 0, 2, 3}) m->submeshes[0].push_back(base + i);
    }
    return m;
  }();
  return cube;
}

}  // namespace tiltaim
