#pragma once
// A One Euro filter (Casiez, Roussel and Vogel, 2012) on one value: an exponential low-pass whose
// cutoff rises with the value's speed, so a still hand is smoothed hard and a fast move follows
// with little lag. The speed is taken from the change since the last filtered value (the paper's
// form) and is itself low-passed at a fixed cutoff before it moves the cutoff.
//
// Units: the cutoffs are in hertz, `dt_s` in seconds of real time, and `beta` in hertz per unit
// of the value per second (for pointer fractions: hertz per screen per second).

namespace tiltaim {

struct OneEuroConfig {
  float min_cutoff_hz = 1.0f;  // cutoff while still: lower is steadier and slower to start
  float beta = 0.0f;           // cutoff added per unit/s of speed: higher follows fast moves closer
  float derivative_cutoff_hz = 1.0f;  // low-pass of the speed estimate
};

class OneEuroFilter {
 public:
  // The filtered value. The first call, and any call with dt_s not above zero (two samples in
  // one instant), passes the value through and starts from it.
  float filter(float value, float dt_s, const OneEuroConfig& config);
  void reset() { started_ = false; }

 private:
  bool started_ = false;
  float value_ = 0.0f;  // the last filtered value
  float speed_ = 0.0f;  // the last filtered speed, units per second
};

}  // namespace tiltaim
