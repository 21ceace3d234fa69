#include "core/physics/rigidbody_3d.h"

#include <cmath>

#include "core/game_object.h"
#include "core/physics/box_collider_3d.h"
#include "core/platform.h"
#include "core/project_settings.h"
#include "core/world_transform.h"

namespace tiltaim {
namespace {

bool same(const Pose3D& a, const Pose3D& b) {
  return a.position_wu == b.position_wu && a.rotation == b.rotation;
}

BoxCollider3D* live_box(const GameObject& object) {
  BoxCollider3D* box = object.get_component<BoxCollider3D>();
  return box && box->is_active_and_enabled() ? box : nullptr;
}

}  // namespace

void BoxCollider3D::on_enable() {
  if (auto* rb = game_object().get_component<Rigidbody3D>(); rb && rb->body()) rb->rebuild();
}

void BoxCollider3D::on_disable() {
  if (auto* rb = game_object().get_component<Rigidbody3D>()) rb->set_box_enabled(false);
}

void Rigidbody3D::on_enable() {
  live_slot_ = LiveList<Rigidbody3D>::of(game_object().runtime()).add(this);
  blend_ = {};
  game_object().set_step_blend(&blend_);
  rebuild();
}

void Rigidbody3D::on_disable() {
  LiveList<Rigidbody3D>::of(game_object().runtime()).remove(this, live_slot_);
  if (game_object().step_blend() == &blend_) game_object().set_step_blend(nullptr);
  release();
}

void Rigidbody3D::release() {
  if (world_) world_->destroy_body(body_);
  world_ = nullptr;
  body_ = {};
}

Pose3D Rigidbody3D::centre_pose(Vec3& offset_wu) const {
  const WorldPose pose = world_pose(game_object());
  const BoxCollider3D* box = live_box(game_object());
  offset_wu = box ? scaled(box->centre_wu, pose.scale) : Vec3{};
  return {pose.position + rotate(pose.rotation, offset_wu), pose.rotation};
}

void Rigidbody3D::rebuild() {
  release();
  if (!is_active_and_enabled() || !platform().physics_3d) return;
  world_ = platform().physics_3d;
  Body3DDef def;
  def.pose = centre_pose(offset_wu_);
  def.mass_kg = mass_kg;
  def.linear_damping = linear_damping;
  def.angular_damping = angular_damping;
  const BoxCollider3D* box = live_box(game_object());
  def.has_box = box != nullptr;
  if (box) {
    const Vec3 scale = world_pose(game_object()).scale;
    const Vec3 size = scaled(box->size_wu, scale);
    def.box_half_extents_wu = {std::abs(size.x) * 0.5f, std::abs(size.y) * 0.5f,
                               std::abs(size.z) * 0.5f};
  }
  const int layer = game_object().layer();
  def.collision_group = layer_bit(layer);
  def.collision_mask = layer_collision_mask(layer);
  body_ = world_->create_body(def);
  synced_ = def.pose;
  built_scale_ = world_pose(game_object()).scale;
  offset_current_ = true;
  remember_transform();
}

void Rigidbody3D::remember_transform() {
  const GameObject& object = game_object();
  if (object.parent())
    seen_.forget();
  else
    seen_.remember(object.transform(), nullptr);
}

void Rigidbody3D::set_box_enabled(bool enabled) {
  // Whether a box is live changes the centre worked out from the transform.
  offset_current_ = false;
  seen_.forget();
  if (world_) world_->set_box_enabled(body_, enabled);
}

void Rigidbody3D::add_explosion_force(float force_n, Vec3 centre_wu, float radius_wu) {
  if (world_) world_->add_explosion_force(body_, force_n, centre_wu, radius_wu);
}

Vec3 Rigidbody3D::velocity() const {
  return world_ ? world_->velocity(body_) : Vec3{};
}

void Rigidbody3D::push_pose() {
  if (!world_) return;
  const GameObject& object = game_object();
  if (!object.parent() && seen_.matches(object.transform(), nullptr)) return;
  Vec3 offset;
  const Pose3D now = centre_pose(offset);
  remember_transform();
  if (same(now, synced_)) return;
  world_->set_pose(body_, now);
  synced_ = now;
}

void Rigidbody3D::pull_pose() {
  if (!world_) return;
  const Pose3D p = world_->pose(body_);
  GameObject& object = game_object();
  Transform& t = object.transform();
  const Transform before = t;
  const std::int64_t step = object.runtime().time().fixed_step_count;
  if (!object.parent() && offset_current_ && same_bits(t.local_scale, built_scale_)) {
    // A root object at the scale the body was made at: its world pose is its transform and the
    // box's centre is still offset_wu_ from its origin, so the read-back below comes out as
    // p.position_wu - lever + lever, without working out the centre again.
    const Vec3 lever = rotate(p.rotation, offset_wu_);
    t.local_rotation = p.rotation;
    t.local_position = p.position_wu - lever;
    synced_ = {t.local_position + lever, p.rotation};
    seen_.remember(t, nullptr);
    blend_.record(before, t, step);
    return;
  }
  set_world_rotation(object, p.rotation);
  set_world_position(object, p.position_wu - rotate(p.rotation, offset_wu_));
  // Compared with what the object reads back, so rounding through its parents is no "move".
  Vec3 offset;
  synced_ = centre_pose(offset);
  remember_transform();
  blend_.record(before, t, step);
}

}  // namespace tiltaim
