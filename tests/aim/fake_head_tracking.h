#pragma once
// A head-tracking service whose orientation and device list the test sets.

#include <string>
#include <vector>

#include "core/head_tracking.h"

namespace tiltaim {

class FakeHeadTracking final : public HeadTracking {
 public:
  std::vector<std::string> devices{"None", "fake"};
  std::vector<std::string> loads;  // every load_device call, in order
  Quat rotation = kQuarterTurnAboutX;
  StereoDisplay stereo = StereoDisplay::On;

  std::vector<std::string> supported_devices() const override { return devices; }
  bool load_device(std::string_view name) override {
    loads.emplace_back(name);
    return true;
  }
  std::string loaded_device() const override { return loads.empty() ? "None" : loads.back(); }
  void set_stereo_display(StereoDisplay mode) override { stereo = mode; }
  StereoDisplay stereo_display() const override { return stereo; }
  Quat centre_eye_rotation() const override { return rotation; }
  void poll() override {}
};

}  // namespace tiltaim
