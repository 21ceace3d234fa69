#pragma once
// The mesh holder and the renderer of an object: MeshFilter holds the mesh, MeshRenderer draws
// it with one material per sub-mesh (core/render/world_draw.h). Disabling the renderer hides the
// object without touching anything else.

#include <memory>
#include <vector>

#include "core/component.h"
#include "core/physics/live_list.h"
#include "core/render/material.h"
#include "core/render/mesh.h"

namespace tiltaim {

class MeshFilter : public Component {
  TILTAIM_COMPONENT(MeshFilter)
 public:
  std::shared_ptr<const Mesh> mesh;

  const MeshFilter* as_mesh_filter() const final { return this; }
};

class MeshRenderer : public Component {
  TILTAIM_COMPONENT(MeshRenderer)
 public:
  // One per sub-mesh; a sub-mesh without one is drawn with the first, or white without any.
  std::vector<std::shared_ptr<Material>> materials;
  // Part of the room the world is seen in (its floor and walls): it never moves nor changes
  // colour, and what moves is in front of it. The world painter draws it first, with the
  // camera's background, as the draw list's static layer (core/render/world_painter.h).
  bool is_static = false;

  // The first material, made (white) when there is none.
  Material& material();

  // Every active and enabled renderer of the current runtime, in the order they went live (the
  // world painter walks this rather than the whole tree).
  static const LiveList<MeshRenderer>& live();

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class LiveList<MeshRenderer>;
  size_t live_slot_ = 0;
};

}  // namespace tiltaim
