#pragma once
// Triangle meshes in an object's own frame (world units before the object's scale): vertices
// with their normals and texture coordinates, and one index list per sub-mesh, read three at a
// time. A triangle (a, b, c) is seen from its front, the side cross(b - a, c - a) points to
// (core/vector.h's formula); renderers draw only the front, so a triangle that must be seen from
// both sides is listed twice, once each way round. Each sub-mesh is drawn with the renderer's
// material of the same index.

#include <memory>
#include <vector>

#include "core/vector.h"

namespace tiltaim {

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;  // one per vertex
  std::vector<Vec2> uvs;      // one per vertex, 0 to 1
  std::vector<std::vector<int>> submeshes;

  // The smallest box around the vertices: its centre and half its size along each axis.
  void bounds(Vec3& centre, Vec3& extents) const;
};

// A cube of edge 1 wu centred on the origin: six faces of four vertices each (so every face has
// its own normals), one sub-mesh of twelve triangles. Shared; never changed.
std::shared_ptr<const Mesh> unit_cube_mesh();

}  // namespace tiltaim
