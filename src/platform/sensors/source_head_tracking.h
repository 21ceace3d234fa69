#pragma once
// The head-tracking service over at most one orientation source.
// Supports: the device list ("None", then the source), loading either, the stereo flag, polling.
// Does not: draw in stereo, track position, offer more than one source per process.

#include <memory>
#include <string>

#include "core/head_tracking.h"
#include "platform/sensors/orientation_source.h"

namespace tiltaim {

class SourceHeadTracking final : public HeadTracking {
 public:
  // nullptr: only "None" (the `none` choice). Nothing is loaded until load_device is called.
  explicit SourceHeadTracking(std::unique_ptr<OrientationSource> source);

  std::vector<std::string> supported_devices() const override;
  bool load_device(std::string_view name) override;
  std::string loaded_device() const override;
  void set_stereo_display(StereoDisplay mode) override { stereo_ = mode; }
  StereoDisplay stereo_display() const override { return stereo_; }
  Quat centre_eye_rotation() const override;
  // Polls the source whether or not it is loaded, so a motion fusion has settled by the time the
  // aim pointer loads it.
  void poll() override;

 private:
  std::unique_ptr<OrientationSource> source_;
  bool source_loaded_ = false;
  StereoDisplay stereo_ = StereoDisplay::Off;
};

}  // namespace tiltaim
