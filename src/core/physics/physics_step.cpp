/*
 * Closes the gaps in the live lists, then runs push, step and pull over them for each installed
 * world; the 2D and 3D halves are independent and either may be absent. Bodies are pushed before
 * colliders refresh, so a box made anew goes onto a Rigidbody2D body already at its object's pose.
 */
#include "core/physics/physics_step.h"

#include "core/physics/box_collider_2d.h"
#include "core/physics/physics2d.h"
#include "core/physics/physics3d.h"
#include "core/physics/rigidbody_2d.h"
#include "core/physics/rigidbody_3d.h"
#include "core/platform.h"
#include "core/world_transform.h"

namespace tiltaim {
namespace {

template <class T, class F>
void for_each_live(Runtime& runtime, F&& f) {
  auto& list = LiveList<T>::of(runtime);
  for (size_t i = 0; i < list.size(); ++i)
    if (T* item = list.at(i)) f(*item);
}

}  // namespace

void step_physics(float dt_s) {
  Runtime& runtime = Runtime::current();
  // Compacting shifts items and renumbers their slots, so it is done before the walks, not inside
  // one.
  LiveList<Rigidbody2D>::of(runtime).compact();
  LiveList<BoxCollider2D>::of(runtime).compact();
  LiveList<Rigidbody3D>::of(runtime).compact();
  if (Physics2D* world = platform().physics) {
    // The blocks share a parent: its pose is worked out once per walk.
    ParentPoses parents;
    for_each_live<Rigidbody2D>(runtime, [&](Rigidbody2D& rb) { rb.push_pose(parents); });
    for_each_live<BoxCollider2D>(runtime, [&](BoxCollider2D& c) { c.refresh(parents); });
    world->step(dt_s);
    parents.forget();
    for_each_live<Rigidbody2D>(runtime, [&](Rigidbody2D& rb) { rb.pull_pose(parents); });
  }
  if (Physics3D* world = platform().physics_3d) {
    for_each_live<Rigidbody3D>(runtime, [](Rigidbody3D& rb) { rb.push_pose(); });
    world->step(dt_s);
    for_each_live<Rigidbody3D>(runtime, [](Rigidbody3D& rb) { rb.pull_pose(); });
  }
}

}  // namespace tiltaim
