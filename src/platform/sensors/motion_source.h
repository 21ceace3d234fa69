#pragma once
// The `motion` orientation source: a motion reader's gyroscope and accelerometer fused by the
// Mahony filter into the phone's attitude, then taken into the tracking frame by
// tracking_from_sensor_attitude (core/head_tracking.h).
// Supports: any MotionReader (SDL sensors, Linux IIO), gyro offset learning, a reader that fails
// (the last orientation is kept, with one warning per failing stretch; reading resumes when it
// can). Does not: use a compass (the heading is relative to the phone's heading at start),
// interpolate between frames.

#include <memory>
#include <string>

#include "platform/sensors/mahony_filter.h"
#include "platform/sensors/motion_reader.h"
#include "platform/sensors/orientation_source.h"

namespace tiltaim {

struct MotionSourceConfig {
  MahonyConfig fusion;
  // A longer gap between two polls (a stalled frame) integrates only this long, seconds (default
  // 0.1): the reader gives the latest rate, not what happened during the gap.
  float max_step_s = 0.1f;
};

class MotionSource final : public OrientationSource {
 public:
  MotionSource(std::unique_ptr<MotionReader> reader, ClockFn clock_s,
               MotionSourceConfig config = {});

  std::string device_name() const override { return "motion"; }
  void poll() override;
  Quat orientation() const override;

  const MahonyFilter& filter() const { return filter_; }

 private:
  std::unique_ptr<MotionReader> reader_;
  ClockFn clock_s_;
  MotionSourceConfig config_;
  MahonyFilter filter_;
  double last_time_s_ = 0.0;
  bool failed_ = false;
};

}  // namespace tiltaim
