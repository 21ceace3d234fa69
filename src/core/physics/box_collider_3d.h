#pragma once
// A box collider of the 3D effects physics (core/physics/physics3d.h). It gives the Rigidbody3D of
// its object its shape; without a Rigidbody3D it does nothing (the effects physics has no static
// bodies). Size and centre are taken before the object's world scale.

#include "core/component.h"
#include "core/vector.h"

namespace tiltaim {

class BoxCollider3D : public Component {
  TILTAIM_COMPONENT(BoxCollider3D)
 public:
  // Set before the component wakes.
  Vec3 size_wu{1.0f, 1.0f, 1.0f};
  Vec3 centre_wu;  // in the object's frame

 protected:
  void on_enable() override;
  void on_disable() override;
};

}  // namespace tiltaim
