/*
 * Simulates particles in the world frame. play() only clears the state and arms a burst;
 * advance(), fed the frame time by each update, then emits, moves and removes particles in that
 * order. Enabling joins the runtime's live list and calls play(), so particles left from before a
 * disable are dropped.
 */
#include "core/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "core/game_object.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/world_transform.h"

namespace tiltaim {
namespace {

Colour blend(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// A direction drawn uniformly over the sphere.
Vec3 random_direction() {
  // Equal steps in z cut equal areas from a unit sphere, so a uniform z and angle favour no pole.
  const float z = Random::range(-1.0f, 1.0f);
  const float angle = Random::range(0.0f, 6.2831853f);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

}  // namespace

bool ParticleSystem::is_alive() const {
  return burst_due_ || playing_ || !particles_.empty();
}

Colour ParticleSystem::colour_of(const Particle& p) const {
  return blend(emission.colour_start, emission.colour_end, p.age_s / p.lifetime_s);
}

float ParticleSystem::size_of(const Particle& p) const {
  const float t = p.age_s / p.lifetime_s;
  return emission.size_start_wu + (emission.size_end_wu - emission.size_start_wu) * t;
}

const LiveList<ParticleSystem>& ParticleSystem::live() {
  LiveList<ParticleSystem>& list = LiveList<ParticleSystem>::of(Runtime::current());
  list.compact();
  return list;
}

void ParticleSystem::on_enable() {
  live_slot_ = LiveList<ParticleSystem>::of(game_object().runtime()).add(this);
  play();
}

void ParticleSystem::on_disable() {
  LiveList<ParticleSystem>::of(game_object().runtime()).remove(this, live_slot_);
}

void ParticleSystem::play() {
  particles_.clear();
  play_time_s_ = 0.0f;
  owed_ = 0.0f;
  playing_ = emission.duration_s > 0.0f && emission.rate_per_s > 0.0f;
  burst_due_ = true;
}

void ParticleSystem::emit(int count) {
  const Vec3 origin = world_pose(game_object()).position;
  for (int i = 0; i < count; ++i) {
    Particle p;
    p.position_wu = origin;
    p.velocity_wu_s =
        random_direction() * Random::range(emission.speed_min_wu_s, emission.speed_max_wu_s);
    // Kept above zero because colour_of and size_of divide by it.
    p.lifetime_s = std::max(0.01f, Random::range(emission.lifetime_min_s, emission.lifetime_max_s));
    particles_.push_back(p);
  }
}

void ParticleSystem::on_update() {
  advance(game_object().runtime().time().delta_s);
}

void ParticleSystem::advance(float dt_s) {
  // Returning before the burst check leaves a due burst waiting while time stands still.
  if (dt_s <= 0.0f) return;
  if (burst_due_) {
    burst_due_ = false;
    emit(emission.burst);
  }
  if (playing_) {
    play_time_s_ += dt_s;
    // The fraction carries over: at 6 per second and steps of 0.25 s, 1.5 are owed, so one is
    // emitted, then two.
    owed_ += emission.rate_per_s * dt_s;
    const int due = static_cast<int>(owed_);
    owed_ -= static_cast<float>(due);
    emit(due);
    if (play_time_s_ >= emission.duration_s) playing_ = false;
  }
  // Clamped so a long step stops a particle rather than reversing it: drag 1.5 over 1 s would give
  // -0.5.
  const float keep = std::max(0.0f, 1.0f - emission.drag_per_s * dt_s);
  for (Particle& p : particles_) {
    p.age_s += dt_s;
    p.velocity_wu_s = p.velocity_wu_s * keep;
    p.velocity_wu_s.y -= emission.gravity_wu_s2 * dt_s;
    p.position_wu = p.position_wu + p.velocity_wu_s * dt_s;
  }
  // Done last, so the particles left have an age below their lifetime and their blends stay under
  // 1.
  std::erase_if(particles_, [](const Particle& p) { return p.age_s >= p.lifetime_s; });
}

}  // namespace tiltaim
