#include "core/physics/box_collider_2d.h"

#include <cmath>
#include <unordered_map>

#include "core/game_object.h"
#include "core/physics/rigidbody_2d.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/world_transform.h"

namespace tiltaim {
namespace {

// A runtime's live colliders by the key they gave the physics as user data.
struct CollidersByKey {
  std::unordered_map<std::uint64_t, BoxCollider2D*> map;
};
std::unordered_map<std::uint64_t, BoxCollider2D*>& by_key(Runtime& runtime) {
  return runtime.state<CollidersByKey>().map;
}
// Keys are never reused in the process, not only in one runtime: the physics world is a
// platform service that runtimes one after another (or side by side) may share. A number
// source, not state: no behaviour depends on its value.
std::uint64_t g_next_key = 1;

}  // namespace

void BoxCollider2D::on_enable() {
  key_ = g_next_key++;
  by_key(game_object().runtime())[key_] = this;
  live_slot_ = LiveList<BoxCollider2D>::of(game_object().runtime()).add(this);
  refresh();
}

void BoxCollider2D::on_disable() {
  LiveList<BoxCollider2D>::of(game_object().runtime()).remove(this, live_slot_);
  by_key(game_object().runtime()).erase(key_);
  release();
}

void BoxCollider2D::release() {
  if (world_) {
    world_->remove_collider(collider_);
    world_->destroy_body(own_body_);
  }
  world_ = nullptr;
  collider_ = {};
  own_body_ = {};
}

void BoxCollider2D::refresh(ParentPoses& parents) {
  if (!is_active_and_enabled()) return;
  const GameObject& object = game_object();
  const WorldPose* parent = parents.above(object);
  // The scale decides whether the box is still right; the whole pose only when it is made anew.
  const Vec3 scale = parent ? scaled(parent->scale, object.transform().local_scale)
                            : object.transform().local_scale;
  if (!stale(scale)) return;
  build(world_pose_under(parent, object.transform()));
}

void BoxCollider2D::refresh() {
  if (!is_active_and_enabled()) return;
  const WorldPose pose = world_pose(game_object());
  if (stale(pose.scale)) build(pose);
}

bool BoxCollider2D::stale(Vec3 scale) {
  Rigidbody2D* rb = game_object().get_component<Rigidbody2D>();
  if (rb) rb->body();  // made first: the box belongs on it
  return !(world_ && world_->valid(collider_) && scale == built_scale_ &&
           size_wu == built_size_wu_ && offset_wu == built_offset_wu_ &&
           (!rb || rb->world() == world_));
}

void BoxCollider2D::build(const WorldPose& pose) {
  Rigidbody2D* rb = game_object().get_component<Rigidbody2D>();
  Body2DId body = rb ? rb->body() : Body2DId{};
  release();
  Physics2D* physics = rb && body ? rb->world() : platform().physics;
  if (!physics) return;
  world_ = physics;
  if (!body) {
    Body2DDef def;
    def.type = BodyType2D::Static;
    def.pose = {{pose.position.x, pose.position.y}, angle_about_z_deg(pose.rotation)};
    own_body_ = body = physics->create_body(def);
  }
  BoxCollider2DDef def;
  def.half_extents_wu = {std::abs(size_wu.x * pose.scale.x) * 0.5f,
                         std::abs(size_wu.y * pose.scale.y) * 0.5f};
  def.offset_wu = {offset_wu.x * pose.scale.x, offset_wu.y * pose.scale.y};
  def.density = density;
  def.friction = friction;
  def.restitution = restitution;
  def.kind = kind;
  def.user_data = key_;
  collider_ = physics->add_box(body, def);
  built_scale_ = pose.scale;
  built_size_wu_ = size_wu;
  built_offset_wu_ = offset_wu;
}

bool BoxCollider2D::is_touching(const BoxCollider2D& other) const {
  return world_ && world_ == other.world_ && world_->touching(collider_, other.collider_);
}

Bounds BoxCollider2D::bounds() const {
  const WorldPose pose = world_pose(game_object());
  const Vec3 centre = to_world(pose, {offset_wu.x, offset_wu.y, 0.0f});
  const Vec3 half{size_wu.x * 0.5f, size_wu.y * 0.5f, 0.0f};
  // The box's axes in the world, each as long as its half side: the bounds add their spans.
  const Vec3 ax = rotate(pose.rotation, {half.x * pose.scale.x, 0.0f, 0.0f});
  const Vec3 ay = rotate(pose.rotation, {0.0f, half.y * pose.scale.y, 0.0f});
  return {centre, {std::abs(ax.x) + std::abs(ay.x), std::abs(ax.y) + std::abs(ay.y), 0.0f}};
}

BoxCollider2D* BoxCollider2D::from_id(Collider2DId id) {
  Physics2D* physics = platform().physics;
  if (!physics || !physics->valid(id)) return nullptr;
  const auto& colliders = by_key(Runtime::current());
  auto it = colliders.find(physics->user_data(id));
  return it == colliders.end() ? nullptr : it->second;
}

std::vector<BoxCollider2D*> overlap_circle_all(Vec2 centre_wu, float radius_wu) {
  std::vector<BoxCollider2D*> found;
  Physics2D* physics = platform().physics;
  if (!physics) return found;
  std::vector<Collider2DId> ids;
  physics->overlap_circle(centre_wu, radius_wu, ids);
  for (Collider2DId id : ids)
    if (BoxCollider2D* c = BoxCollider2D::from_id(id)) found.push_back(c);
  return found;
}

}  // namespace tiltaim
