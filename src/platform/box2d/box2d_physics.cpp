/*
 * Keeps a Box2D world behind ids, so callers never hold a Box2D pointer. The world owns the bodies
 * and fixtures; bodies_ and colliders_ map ids to them, and each fixture carries its own id for
 * the way back. Creating and destroying must keep the slots and the world in step. An id that no
 * longer resolves makes a setter do nothing and a getter return a default.
 */
#include "platform/box2d/box2d_physics.h"

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

namespace tiltaim {
namespace {

constexpr float kRadPerDeg = std::numbers::pi_v<float> / 180.0f;

// A fixture's user data holds its collider handle, so queries and contacts map back to it.
std::uintptr_t pack(Collider2DId id) {
  // Generation in the upper 32 bits, index in the lower: generation 2, index 5 becomes
  // 0x200000005. This needs a 64-bit uintptr_t.
  return (static_cast<std::uintptr_t>(id.generation) << 32) | id.index;
}

Collider2DId unpack(const b2Fixture* fixture) {
  // Box2D's GetUserData is not const, hence the cast; the fixture is only read.
  const std::uintptr_t v = const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
  return {static_cast<std::uint32_t>(v & 0xFFFFFFFFu), static_cast<std::uint32_t>(v >> 32)};
}

b2Vec2 to_b2(Vec2 v) {
  return {v.x, v.y};
}

// A filter that matches nothing: a disabled collider keeps its place in the broad phase (so
// enabling it again is cheap) but makes no contact.
constexpr std::uint16_t kNoBits = 0;

}  // namespace

Box2DPhysics::Box2DPhysics(Physics2DConfig config)
    : config_(config), world_(std::make_unique<b2World>(to_b2(config.gravity_wu_s2))) {}

// Defined here, where b2World is complete, as deleting it through the unique_ptr requires. The
// world frees its remaining bodies and fixtures itself.
Box2DPhysics::~Box2DPhysics() = default;

b2Body* Box2DPhysics::find_body(Body2DId id) const {
  const BodySlot* s = bodies_.find(id);
  return s ? s->body : nullptr;
}

b2Fixture* Box2DPhysics::find_fixture(Collider2DId id) const {
  const ColliderSlot* s = colliders_.find(id);
  return s ? s->fixture : nullptr;
}

Body2DId Box2DPhysics::create_body(const Body2DDef& def) {
  b2BodyDef bd;
  bd.type = def.type == BodyType2D::Dynamic ? b2_dynamicBody : b2_staticBody;
  bd.position = to_b2(def.pose.position_wu);
  bd.angle = def.pose.angle_deg * kRadPerDeg;
  bd.gravityScale = def.gravity_scale;
  bd.linearDamping = def.linear_damping;
  b2Body* body = world_->CreateBody(&bd);
  // The slot remembers that the body was created dynamic, because set_motion makes a frozen body
  // static in Box2D and the type alone could no longer tell.
  return bodies_.add({body, def.type == BodyType2D::Dynamic});
}

void Box2DPhysics::destroy_body(Body2DId id) {
  b2Body* body = find_body(id);
  if (!body) return;
  // The collider slots go first: DestroyBody frees the fixtures, and with them the ids read here.
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) colliders_.remove(unpack(f));
  world_->DestroyBody(body);
  bodies_.remove(id);
}

bool Box2DPhysics::valid(Body2DId body) const {
  return find_body(body) != nullptr;
}

Collider2DId Box2DPhysics::add_box(Body2DId body_id, const BoxCollider2DDef& def) {
  b2Body* body = find_body(body_id);
  if (!body) return {};
  b2PolygonShape box;
  // Box2D refuses degenerate polygons; a box keeps at least a hair of thickness.
  constexpr float kMinHalf_wu = 0.005f;
  // Half extents of 2 by 0 give a box 4 wide and 0.01 thick. fmax also replaces a NaN extent with
  // the minimum.
  box.SetAsBox(std::fmax(def.half_extents_wu.x, kMinHalf_wu),
               std::fmax(def.half_extents_wu.y, kMinHalf_wu), to_b2(def.offset_wu), 0.0f);
  // The slot is added before its fixture exists, because the fixture's user data needs the id; the
  // pointer is filled in right after creation.
  const Collider2DId id = colliders_.add({nullptr, def.user_data, true});
  b2FixtureDef fd;
  fd.shape = &box;
  fd.density = def.density;
  fd.friction = def.friction;
  fd.restitution = def.restitution;
  fd.isSensor = def.kind == ColliderKind::Trigger;
  fd.userData.pointer = pack(id);
  colliders_.find(id)->fixture = body->CreateFixture(&fd);
  return id;
}

void Box2DPhysics::remove_collider(Collider2DId id) {
  b2Fixture* f = find_fixture(id);
  if (!f) return;
  f->GetBody()->DestroyFixture(f);
  colliders_.remove(id);
}

bool Box2DPhysics::valid(Collider2DId collider) const {
  return find_fixture(collider) != nullptr;
}

void Box2DPhysics::set_enabled(Collider2DId id, bool enabled) {
  ColliderSlot* s = colliders_.find(id);
  if (!s || s->enabled == enabled) return;
  s->enabled = enabled;
  b2Filter filter;  // the default filter collides with everything
  // With both masks zero and the group index left at its default 0, Box2D's filter rejects every
  // pair.
  if (!enabled) {
    filter.categoryBits = kNoBits;
    filter.maskBits = kNoBits;
    // Whatever rested on this collider must notice it is gone in the next step.
    for (b2ContactEdge* e = s->fixture->GetBody()->GetContactList(); e; e = e->next)
      if (e->contact->GetFixtureA() == s->fixture || e->contact->GetFixtureB() == s->fixture)
        e->other->SetAwake(true);
  }
  // Box2D only marks the existing contacts for filtering here and drops them in the next step, so
  // touching() can still report one until then.
  s->fixture->SetFilterData(filter);
}

bool Box2DPhysics::enabled(Collider2DId id) const {
  const ColliderSlot* s = colliders_.find(id);
  return s && s->enabled;
}

std::uint64_t Box2DPhysics::user_data(Collider2DId id) const {
  const ColliderSlot* s = colliders_.find(id);
  return s ? s->user_data : 0;
}

Pose2D Box2DPhysics::pose(Body2DId id) const {
  const b2Body* body = find_body(id);
  if (!body) return {};
  const b2Vec2 p = body->GetPosition();
  // Box2D does not wrap the angle, so a body that has turned more than once reports more than 360
  // degrees.
  return {{p.x, p.y}, body->GetAngle() / kRadPerDeg};
}

void Box2DPhysics::set_pose(Body2DId id, Pose2D pose) {
  // Places the body at once, without colliding with what lies between; its velocity is kept.
  if (b2Body* body = find_body(id))
    body->SetTransform(to_b2(pose.position_wu), pose.angle_deg * kRadPerDeg);
}

Vec2 Box2DPhysics::velocity(Body2DId id) const {
  const b2Body* body = find_body(id);
  if (!body) return {};
  const b2Vec2 v = body->GetLinearVelocity();
  return {v.x, v.y};
}

void Box2DPhysics::set_velocity(Body2DId id, Vec2 velocity_wu_s) {
  // Box2D ignores this on a static body, so a velocity given to a frozen one is lost. A non-zero
  // velocity wakes a sleeping body.
  if (b2Body* body = find_body(id)) body->SetLinearVelocity(to_b2(velocity_wu_s));
}

void Box2DPhysics::set_motion(Body2DId id, Motion2D motion) {
  const BodySlot* s = bodies_.find(id);
  if (!s || !s->dynamic) return;
  const b2BodyType want = motion == Motion2D::Frozen ? b2_staticBody : b2_dynamicBody;
  // Without this return, asking for the motion a body already has would wake it when it sleeps.
  if (s->body->GetType() == want) return;
  s->body->SetType(want);  // a static body has no velocity, so a freed body starts at rest
  s->body->SetAwake(true);
}

Motion2D Box2DPhysics::motion(Body2DId id) const {
  const BodySlot* s = bodies_.find(id);
  // Frozen means created dynamic and now static; a body created static, or an unknown id, reports
  // Free.
  return s && s->dynamic && s->body->GetType() == b2_staticBody ? Motion2D::Frozen : Motion2D::Free;
}

bool Box2DPhysics::touching(Collider2DId a, Collider2DId b) const {
  const b2Fixture* fa = find_fixture(a);
  const b2Fixture* fb = find_fixture(b);
  if (!fa || !fb) return false;
  for (const b2ContactEdge* e = fa->GetBody()->GetContactList(); e; e = e->next) {
    const b2Contact* c = e->contact;
    // Box2D decides which fixture is A and which is B, so both orders are checked.
    const bool pair = (c->GetFixtureA() == fa && c->GetFixtureB() == fb) ||
                      (c->GetFixtureA() == fb && c->GetFixtureB() == fa);
    // A contact exists as soon as the bounding boxes overlap, so IsTouching has to confirm it. The
    // answer dates from the last step.
    if (pair && c->IsTouching()) return true;
  }
  return false;
}

void Box2DPhysics::overlap_circle(Vec2 centre_wu, float radius_wu,
                                  std::vector<Collider2DId>& out) const {
  // Written as a negation so that a NaN radius is refused too. Results are appended to `out`,
  // which is not cleared.
  if (!(radius_wu > 0.0f)) return;
  struct Query final : b2QueryCallback {
    const Box2DPhysics* self;
    b2CircleShape circle;
    b2Transform at;
    std::vector<Collider2DId>* out;
    bool ReportFixture(b2Fixture* f) override {
      const Collider2DId id = unpack(f);
      if (!self->enabled(id)) return true;
      // The query reports fixtures whose bounding boxes meet the search box, so the exact shapes
      // are tested here. Child 0 is enough because circles and boxes have a single child.
      if (b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform()))
        out->push_back(id);
      return true;  // keep going: every overlap is wanted
    }
  } query;
  query.self = this;
  query.circle.m_radius = radius_wu;
  // The circle's own centre stays at the origin and this transform carries the position.
  query.at.Set(to_b2(centre_wu), 0.0f);
  query.out = &out;
  b2AABB box;
  // Centre (3, 2) with radius 0.5 searches from (2.5, 1.5) to (3.5, 2.5); a fixture touching only
  // a corner of that square is found, then rejected by the exact test.
  box.lowerBound = {centre_wu.x - radius_wu, centre_wu.y - radius_wu};
  box.upperBound = {centre_wu.x + radius_wu, centre_wu.y + radius_wu};
  world_->QueryAABB(&query, box);
}

void Box2DPhysics::step(float dt_s) {
  // A zero, negative or NaN time step leaves the world untouched.
  if (!(dt_s > 0.0f)) return;
  world_->Step(dt_s, config_.velocity_iterations, config_.position_iterations);
}

}  // namespace tiltaim
