/*
 * Keeps a physics body and its object's transform in step, in both directions. body() makes the
 * body on demand from the object's world pose, push_pose carries outside moves into it before a
 * step, and pull_pose carries the result back afterwards. Each transfer updates synced_ and seen_,
 * so a pose that the physics itself wrote is not taken for an outside move and pushed back.
 */
#include "core/physics/rigidbody_2d.h"

#include <cmath>
#include <numbers>

#include "core/game_object.h"
#include "core/physics/live_list.h"
#include "core/platform.h"
#include "core/world_transform.h"

namespace tiltaim {
namespace {

Pose2D pose_2d(const WorldPose& p) {
  return {{p.position.x, p.position.y}, angle_about_z_deg(p.rotation)};
}

// Exact comparison works without a tolerance because synced_ holds the pose as read back from the
// object, not the one the body reported.
bool same(const Pose2D& a, const Pose2D& b) {
  return a.position_wu == b.position_wu && a.angle_deg == b.angle_deg;
}

}  // namespace

float angle_about_z_deg(Quat rotation) {
  // A quarter turn takes the x axis to (0, 1), and atan2(1, 0) gives 90. Results stay within -180
  // to 180, so a turn of 270 reads as -90.
  const Vec3 x = rotate(rotation, {1.0f, 0.0f, 0.0f});
  return std::atan2(x.y, x.x) * 180.0f / std::numbers::pi_v<float>;
}

void Rigidbody2D::on_enable() {
  live_slot_ = LiveList<Rigidbody2D>::of(game_object().runtime()).add(this);
  blend_ = {};
  game_object().set_step_blend(&blend_);
  body();
}

void Rigidbody2D::on_disable() {
  LiveList<Rigidbody2D>::of(game_object().runtime()).remove(this, live_slot_);
  // The object holds a pointer into this component, so it is cleared here, but only if no other
  // blend has replaced it.
  if (game_object().step_blend() == &blend_) game_object().set_step_blend(nullptr);
  release();
}

void Rigidbody2D::release() {
  if (world_) world_->destroy_body(body_);
  world_ = nullptr;
  body_ = {};
}

Body2DId Rigidbody2D::body() {
  // A handle that has gone stale falls through, and a new body is made from the object's current
  // pose.
  if (world_ && world_->valid(body_)) return body_;
  if (!is_active_and_enabled() || !platform().physics) return {};
  world_ = platform().physics;
  const GameObject& object = game_object();
  ParentPoses parents;
  const WorldPose* above = parents.above(object);
  synced_ = pose_2d(world_pose_under(above, object.transform()));
  seen_.remember(object.transform(), above);
  Body2DDef def;
  def.type = body_type;
  def.pose = synced_;
  def.gravity_scale = gravity_scale;
  body_ = world_->create_body(def);
  // Constraints can be set before a body exists and outlast a disable, so each new body takes them
  // on here.
  if (constraints_ == Constraints2D::FreezeAll) world_->set_motion(body_, Motion2D::Frozen);
  return body_;
}

void Rigidbody2D::set_constraints(Constraints2D constraints) {
  if (constraints_ == constraints) return;
  constraints_ = constraints;
  if (world_)
    world_->set_motion(body_,
                       constraints == Constraints2D::FreezeAll ? Motion2D::Frozen : Motion2D::Free);
}

Vec2 Rigidbody2D::velocity() const {
  return world_ ? world_->velocity(body_) : Vec2{};
}

void Rigidbody2D::set_velocity(Vec2 velocity_wu_s) {
  if (world_) world_->set_velocity(body_, velocity_wu_s);
}

void Rigidbody2D::push_pose(ParentPoses& parents) {
  if (!body()) return;
  const GameObject& object = game_object();
  const WorldPose* parent = parents.above(object);
  if (seen_.matches(object.transform(), parent)) return;
  const Pose2D now = pose_2d(world_pose_under(parent, object.transform()));
  // Remembered even when the 2D pose turns out equal, as after a move along z alone, so the next
  // step can stop at the cheaper check above.
  seen_.remember(object.transform(), parent);
  if (same(now, synced_)) return;
  world_->set_pose(body_, now);
  synced_ = now;
}

void Rigidbody2D::pull_pose(ParentPoses& parents) {
  if (!world_ || body_type != BodyType2D::Dynamic || world_->motion(body_) == Motion2D::Frozen)
    return;
  const Pose2D p = world_->pose(body_);
  GameObject& object = game_object();
  const WorldPose* parent = parents.above(object);
  Transform& t = object.transform();
  const Transform before = t;
  // The world position and turn set through the parent's pose (set_world_position and
  // set_world_rotation, with the parent's pose worked out once); z stays.
  const float z = parent ? to_world(*parent, t.local_position).z : t.local_position.z;
  const Vec3 at{p.position_wu.x, p.position_wu.y, z};
  t.local_position = parent ? to_local(*parent, at) : at;
  const Quat parent_rotation = parent ? parent->rotation : Quat::identity();
  // The local rotation is compared too: if something else overwrote it, the turn must be written
  // again even though the body's angle is unchanged.
  const bool same_turn = turn_known_ && same_bits(p.angle_deg, turn_.body_angle_deg) &&
                         turn_.parented == (parent != nullptr) &&
                         same_bits(parent_rotation, turn_.parent_rotation) &&
                         same_bits(t.local_rotation, turn_.local_rotation);
  // What the object reads back (through its parents) is what the next push compares with.
  if (same_turn) {
    // The position goes back out through the parent, since rounding in to_local and to_world can
    // leave it slightly off the body's own.
    const Vec3 world = parent ? to_world(*parent, t.local_position) : t.local_position;
    synced_ = {{world.x, world.y}, turn_.read_back_deg};
  } else {
    const Quat turn = Quat::angle_axis(p.angle_deg, {0.0f, 0.0f, 1.0f});
    t.local_rotation = parent ? inverse(parent->rotation) * turn : turn;
    // Read back instead of copied from the body: an angle of 270 returns as -90, and storing 270
    // would make a later push see a turn that never happened.
    synced_ = pose_2d(world_pose_under(parent, t));
    turn_ = {p.angle_deg, parent_rotation, parent != nullptr, t.local_rotation, synced_.angle_deg};
    turn_known_ = true;
  }
  seen_.remember(t, parent);
  blend_.record(before, t, object.runtime().time().fixed_step_count);
  if (object.child_count() > 0) parents.forget();  // its children's parent just moved
}

}  // namespace tiltaim
