#pragma once
// A particle emitter on its object: a burst when it starts playing (let go at its first update,
// from wherever the object stands by then, so an effect placed right after it was made bursts
// there), then an optional steady rate for its duration; each particle flies from the object's
// world position in a random direction,
// slows by drag, falls by its gravity and fades and shrinks over its life. Particles live in the
// world frame (moving the object later does not carry them) and follow scaled time, so they
// stand still while the time scale is 0. Random numbers come from the process's generator.

#include <vector>

#include "core/colour.h"
#include "core/component.h"
#include "core/physics/live_list.h"
#include "core/vector.h"

namespace tiltaim {

struct ParticleEmission {
  int burst = 24;           // particles at once when playing starts
  float rate_per_s = 0.0f;  // then this many per second until the duration ends
  float duration_s = 0.0f;  // seconds of steady emission after the burst
  float lifetime_min_s = 0.3f;
  float lifetime_max_s = 0.6f;
  float speed_min_wu_s = 2.0f;
  float speed_max_wu_s = 6.0f;
  float size_start_wu = 0.25f;  // edge of the particle's square
  float size_end_wu = 0.0f;
  Colour colour_start{1.0f, 0.9f, 0.5f, 1.0f};
  Colour colour_end{1.0f, 0.3f, 0.1f, 0.0f};
  float gravity_wu_s2 = 4.0f;  // downwards (-y)
  float drag_per_s = 1.5f;     // fraction of speed lost per second
};

struct Particle {
  Vec3 position_wu;
  Vec3 velocity_wu_s;
  float age_s = 0.0f;
  float lifetime_s = 1.0f;
};

class ParticleSystem : public Component {
  TILTAIM_COMPONENT(ParticleSystem)
 public:
  ParticleEmission emission;

  // Whether it still emits or any particle lives.
  bool is_alive() const;
  const std::vector<Particle>& particles() const { return particles_; }
  // Its colour and size at its age.
  Colour colour_of(const Particle& p) const;
  float size_of(const Particle& p) const;

  // Starts over: a new burst at the next update (also done when the component is enabled).
  void play();

  // Advances by `dt_s` seconds (the per-frame update does this with the scaled frame time).
  void advance(float dt_s);

  // Every active and enabled emitter of the current runtime, in the order they went live.
  static const LiveList<ParticleSystem>& live();

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_update() override;

 private:
  friend class LiveList<ParticleSystem>;
  size_t live_slot_ = 0;
  void emit(int count);

  std::vector<Particle> particles_;
  float play_time_s_ = 0.0f;
  float owed_ = 0.0f;  // fraction of a particle owed by the steady rate
  bool playing_ = false;
  bool burst_due_ = false;
};

}  // namespace tiltaim
