#include "platform/bullet/bullet_physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace tiltaim {
namespace {

btVector3 to_bt(Vec3 v) {
  return {v.x, v.y, v.z};
}

Vec3 from_bt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

btTransform to_bt(const Pose3D& pose) {
  const Quat& q = pose.rotation;
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), to_bt(pose.position_wu));
}

// Bullet's boxes keep a collision margin inside their extents; a box thinner than the margin
// would turn inside out, so the margin never exceeds half the thinnest side.
constexpr float kMinHalf_wu = 0.01f;
constexpr float kMaxMargin_wu = 0.04f;

// The tree broadphase, finding new pairs once a step, tree against tree, rather than once for every
// body that moved: with a thousand fragments in flight, every one moves out of its fattened box
// each step, and a query per body costs several times the single pass. The pairs found are the
// same.
std::unique_ptr<btBroadphaseInterface> make_broadphase() {
  auto broadphase = std::make_unique<btDbvtBroadphase>();
  broadphase->m_deferedcollide = true;
  return broadphase;
}

// No body ever asks for continuous collision (none has a motion threshold), so the pass that looks
// for predictive contacts would integrate every body once more per step only to find none.
class EffectsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }

  // Bullet moves every body twice a step: here, into the pose that only continuous collision and
  // motion states read (neither is used), and again after the solver. Only the damping is kept.
  void predictUnconstraintMotion(btScalar step_s) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      m_nonStaticRigidBodies[i]->applyDamping(step_s);
  }

  // Islands serve sleeping and splitting the solver's work. No body sleeps and there are no
  // joints, so every body and contact goes to the solver in one batch, in the order Bullet passes
  // them when it does not split islands, without the islands being built first.
  void calculateSimulationIslands() override {}
  void solveConstraints(btContactSolverInfo& info) override {
    btCollisionObjectArray& objects = getCollisionObjectArray();
    btDispatcher* dispatcher = getDispatcher();
    m_constraintSolver->prepareSolve(objects.size(), dispatcher->getNumManifolds());
    if (objects.size() > 0)
      m_constraintSolver->solveGroup(
          &objects[0], objects.size(), dispatcher->getInternalManifoldPointer(),
          dispatcher->getNumManifolds(), nullptr, 0, info, m_debugDrawer, dispatcher);
    m_constraintSolver->allSolved(info, m_debugDrawer);
  }
  // Every body is made with deactivation disabled: there is no sleep state to update.
  void updateActivationState(btScalar) override {}
};

// Of the pairs the broadphase reports (their boxes fattened, and dropped only a tenth at a time),
// one in ten has boxes that lie apart (each box with its margin and Bullet's contact threshold)
// and has kept no contact point: Bullet's box test would find no contact and there is none to
// refresh. A pair seen for the first time still goes through Bullet, which makes its contact
// store then, so the stores keep their order and the contacts are solved in the same order.
void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                   const btDispatcherInfo& info) {
  const btBroadphaseProxy* a = pair.m_pProxy0;
  const btBroadphaseProxy* b = pair.m_pProxy1;
  if (pair.m_algorithm &&
      !TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax)) {
    static btManifoldArray manifolds;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    bool any_point = false;
    for (int i = 0; i < manifolds.size(); ++i) any_point |= manifolds[i]->getNumContacts() > 0;
    if (!any_point) return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

std::unique_ptr<btDiscreteDynamicsWorld> make_world(btCollisionDispatcher* dispatcher,
                                                    btBroadphaseInterface* broadphase,
                                                    btSequentialImpulseConstraintSolver* solver,
                                                    btCollisionConfiguration* configuration) {
  auto world = std::make_unique<EffectsWorld>(dispatcher, broadphase, solver, configuration);
  // Without continuous collision a body's box in the broadphase need not cover its motion over
  // the step: contacts come from the poses at the step's start either way, and the smaller boxes
  // make fewer pairs to test.
  world->getDispatchInfo().m_useContinuous = false;
  // The solver keeps Bullet's 10 passes: 5 look the same for a thousand fragments, but twelve
  // thousand in one cloud spread differently (their drawing took a fifth longer), for 2% less
  // step time.
  return world;
}

}  // namespace

BulletPhysics::BulletPhysics(Physics3DConfig config)
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(make_broadphase()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(make_world(dispatcher_.get(), broadphase_.get(), solver_.get(), configuration_.get())),
      no_shape_(std::make_unique<btEmptyShape>()) {
  world_->setGravity(to_bt(config.gravity_wu_s2));
  dispatcher_->setNearCallback(near_callback);
}

BulletPhysics::~BulletPhysics() {
  for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i) {
    btCollisionObject* o = world_->getCollisionObjectArray()[i];
    world_->removeCollisionObject(o);
    auto* body = btRigidBody::upcast(o);
    if (body && body->getCollisionShape() != no_shape_.get()) delete body->getCollisionShape();
    delete o;
  }
}

Body3DId BulletPhysics::create_body(const Body3DDef& def) {
  BodySlot slot;
  slot.half_extents_wu = {std::fmax(def.box_half_extents_wu.x, kMinHalf_wu),
                          std::fmax(def.box_half_extents_wu.y, kMinHalf_wu),
                          std::fmax(def.box_half_extents_wu.z, kMinHalf_wu)};
  const btVector3 half = to_bt(slot.half_extents_wu);
  // The inertia is that of the box even without a collider, so a pushed body still spins.
  btVector3 inertia;
  btBoxShape inertia_box(half);
  const float mass_kg = def.mass_kg > 0.0f ? def.mass_kg : 1.0f;
  inertia_box.calculateLocalInertia(mass_kg, inertia);
  btCollisionShape* shape = no_shape_.get();
  if (def.has_box) {
    auto* box = new btBoxShape(half);
    box->setMargin(std::min(kMaxMargin_wu, 0.5f * std::min({half.x(), half.y(), half.z()})));
    shape = box;
    slot.shape = box;
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass_kg, nullptr, shape, inertia);
  info.m_startWorldTransform = to_bt(def.pose);
  info.m_linearDamping = def.linear_damping;
  info.m_angularDamping = def.angular_damping;
  slot.body = new btRigidBody(info);
  slot.body->setActivationState(DISABLE_DEACTIVATION);
  slot.group = def.collision_group;
  slot.mask = def.has_box ? def.collision_mask : 0;
  world_->addRigidBody(slot.body, static_cast<int>(slot.group), static_cast<int>(slot.mask));
  return bodies_.add(slot);
}

void BulletPhysics::free_slot(BodySlot& slot) {
  world_->removeRigidBody(slot.body);
  delete slot.body;
  delete slot.shape;
}

void BulletPhysics::destroy_body(Body3DId id) {
  BodySlot* slot = bodies_.find(id);
  if (!slot) return;
  free_slot(*slot);
  bodies_.remove(id);
}

bool BulletPhysics::valid(Body3DId id) const {
  return bodies_.find(id) != nullptr;
}

Pose3D BulletPhysics::pose(Body3DId id) const {
  const BodySlot* slot = bodies_.find(id);
  if (!slot) return {};
  const btTransform& t = slot->body->getWorldTransform();
  const btQuaternion q = t.getRotation();
  return {from_bt(t.getOrigin()), Quat{q.x(), q.y(), q.z(), q.w()}};
}

void BulletPhysics::set_pose(Body3DId id, Pose3D pose) {
  if (BodySlot* slot = bodies_.find(id)) slot->body->setWorldTransform(to_bt(pose));
}

Vec3 BulletPhysics::velocity(Body3DId id) const {
  const BodySlot* slot = bodies_.find(id);
  return slot ? from_bt(slot->body->getLinearVelocity()) : Vec3{};
}

void BulletPhysics::set_box_enabled(Body3DId id, bool enabled) {
  BodySlot* slot = bodies_.find(id);
  if (!slot || !slot->shape) return;
  // Group and mask are read when a body joins the world, so it leaves and joins again.
  world_->removeRigidBody(slot->body);
  world_->addRigidBody(slot->body, static_cast<int>(slot->group),
                       enabled ? static_cast<int>(slot->mask) : 0);
}

void BulletPhysics::add_explosion_force(Body3DId id, float force_n, Vec3 centre_wu,
                                        float radius_wu) {
  BodySlot* slot = bodies_.find(id);
  if (!slot || !(radius_wu > 0.0f)) return;
  const btTransform& t = slot->body->getWorldTransform();
  const btVector3 centre = to_bt(centre_wu);
  const btVector3 mass_centre = t.getOrigin();
  // The nearest point of the box, found in the box's own frame.
  btVector3 local = t.invXform(centre);
  const btVector3 half = to_bt(slot->half_extents_wu);
  const bool inside = slot->shape && std::abs(local.x()) <= half.x() &&
                      std::abs(local.y()) <= half.y() && std::abs(local.z()) <= half.z();
  btVector3 nearest = mass_centre;
  if (slot->shape && !inside) {
    local.setValue(std::clamp(local.x(), -half.x(), half.x()),
                   std::clamp(local.y(), -half.y(), half.y()),
                   std::clamp(local.z(), -half.z(), half.z()));
    nearest = t * local;
  }
  const btVector3 away = nearest - centre;
  const float distance = away.length();
  if (distance >= radius_wu || distance <= 1e-6f) return;
  const btVector3 force = away / distance * (force_n * (1.0f - distance / radius_wu));
  slot->body->applyForce(force, nearest - mass_centre);
}

void BulletPhysics::step(float dt_s) {
  if (!(dt_s > 0.0f)) return;
  // No sub-steps: exactly one step of dt_s, as the runtime's fixed step asks.
  world_->stepSimulation(dt_s, 0);
}

}  // namespace tiltaim
