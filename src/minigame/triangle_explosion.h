#pragma once
// The break-up effect: the object vanishes at once (renderer hidden, 2D collider off, so what
// rested on it falls) and, one frame later, every triangle of its mesh becomes a fragment that
// flies off under an explosion force, tumbling in the 3D effects physics, and expires after 5 to
// 10 s. A second after the break-up the object itself may be removed.
//
// Fragments: named "Triangle N" (N the triangle's number in its sub-mesh), on the "Particle"
// layer, at the object's world position, rotation and scale, drawn from both sides with the
// object's material of the triangle's sub-mesh (its tint at that moment). Each is pushed once by
// a force of 300 to 499 N from a point up to 0.5 wu off the object's centre (x and z either way,
// y upwards only) with a 5 wu radius. They are root objects: they outlive the object.

#include "core/component.h"
#include "core/routine.h"

namespace tiltaim {

enum class AfterSplit { Keep, Destroy };
enum class FragmentColliders { No, Yes };

class TriangleExplosion : public Component {
  TILTAIM_COMPONENT(TriangleExplosion)
 public:
  static constexpr float kExplosionRadius_wu = 5.0f;
  static constexpr float kRemoveAfter_s = 1.0f;  // the object, when `destroy` asks for it

  // A routine; run it on the component that starts the break-up (the block's Cube).
  Routine SplitMesh(AfterSplit destroy, FragmentColliders collider);
};

}  // namespace tiltaim
