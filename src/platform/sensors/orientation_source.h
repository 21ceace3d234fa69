#pragma once
// One orientation source behind the head-tracking service: the motion fusion, a replay file or
// the emulated phone. Orientations are in the tracking frame of core/head_tracking.h.

#include <functional>
#include <string>

#include "core/quaternion.h"

namespace tiltaim {

// Unscaled seconds since the process started; monotonic.
using ClockFn = std::function<double()>;

// The running runtime's unscaled time (the time of the frame being run), 0 without a runtime. In
// tests it follows Runtime::step, so sources driven by it are deterministic.
double runtime_unscaled_time_s();

class OrientationSource {
 public:
  virtual ~OrientationSource() = default;

  // The device name in the head-tracking service's list: "motion", "replay", "emulated".
  virtual std::string device_name() const = 0;
  // Reads sensors, clock or input once; called once per frame.
  virtual void poll() = 0;
  // The latest orientation, a unit quaternion in the tracking frame.
  virtual Quat orientation() const = 0;
};

}  // namespace tiltaim
