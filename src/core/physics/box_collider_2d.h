#pragma once
// A box collider of the 2D physics on its object: it belongs to the Rigidbody2D of its own
// object, or, without one, to a static body of its own that stays where it was made. Its size is
// taken before the object's world scale, which is applied. Changes of size, offset or world scale
// take effect at the next physics step. Disabling the component takes the box out of every
// contact and query at once.

#include <cstddef>
#include <vector>

#include "core/component.h"
#include "core/physics/live_list.h"
#include "core/physics/physics2d.h"
#include "core/world_transform.h"

namespace tiltaim {

// A box in the world frame; z extent 0 for a 2D collider.
struct Bounds {
  Vec3 centre_wu;
  Vec3 extents_wu;  // half the size along each axis
};

class BoxCollider2D : public Component {
  TILTAIM_COMPONENT(BoxCollider2D)
 public:
  // Set before the component wakes.
  Vec2 size_wu{1.0f, 1.0f};  // before the object's world scale
  Vec2 offset_wu;            // the box's centre in the object's frame, before the scale
  ColliderKind kind = ColliderKind::Solid;
  float density = 1.0f;  // kg per wu²
  float friction = 0.4f;
  float restitution = 0.0f;

  // Whether this and `other` touched in the last physics step.
  bool is_touching(const BoxCollider2D& other) const;
  // The box's axis-aligned world bounds (from the object's current transform).
  Bounds bounds() const;

  // The collider the physics knows by this handle, if it still exists.
  static BoxCollider2D* from_id(Collider2DId id);

  // --- for the physics step (its parent poses, core/world_transform.h) ---
  // Makes the box if missing, and again when the object's world scale changed.
  void refresh(ParentPoses& parents);

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  void release();
  void refresh();
  // Whether the box must be made anew for an object of this world scale (makes the Rigidbody2D's
  // body first).
  bool stale(Vec3 scale);
  void build(const WorldPose& pose);

  Physics2D* world_ = nullptr;
  Collider2DId collider_;
  Body2DId own_body_;  // the static body of a collider without a Rigidbody2D
  // What the box was made from, so a change is noticed.
  Vec3 built_scale_;
  Vec2 built_size_wu_;
  Vec2 built_offset_wu_;
  std::uint64_t key_ = 0;
  size_t live_slot_ = 0;  // in LiveList<BoxCollider2D>
  friend class LiveList<BoxCollider2D>;
};

// Every enabled collider overlapping the circle (world units), in the physics' order.
std::vector<BoxCollider2D*> overlap_circle_all(Vec2 centre_wu, float radius_wu);

}  // namespace tiltaim
