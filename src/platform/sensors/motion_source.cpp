#include "platform/sensors/motion_source.h"

#include <algorithm>

#include "core/head_tracking.h"
#include "core/log.h"

namespace tiltaim {

MotionSource::MotionSource(std::unique_ptr<MotionReader> reader, ClockFn clock_s,
                           MotionSourceConfig config)
    : reader_(std::move(reader)),
      clock_s_(std::move(clock_s)),
      config_(config),
      filter_(config.fusion) {}

void MotionSource::poll() {
  const Result<MotionSample> read = reader_->read();
  if (!read) {
    if (!failed_)
      log_warning("the motion sensor cannot be read, the pointer keeps its last orientation: " +
                  read.error().message);
    failed_ = true;
    return;
  }
  const MotionSample& sample = *read;
  if (failed_) log_info("the motion sensor reads again (" + reader_->description() + ")");
  failed_ = false;
  const double now_s = clock_s_();
  if (!filter_.started()) {
    filter_.reset(sample.acceleration_m_s2);
    last_time_s_ = now_s;
    return;
  }
  const double dt_s = now_s - last_time_s_;
  if (dt_s <= 0.0) return;  // polled twice in one frame: nothing has elapsed
  last_time_s_ = now_s;
  filter_.update(sample, std::min(static_cast<float>(dt_s), config_.max_step_s));
}

Quat MotionSource::orientation() const {
  return tracking_from_sensor_attitude(filter_.attitude());
}

}  // namespace tiltaim
