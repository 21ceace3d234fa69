/*
 * Offers the source, if there is one, as a loadable device beside kNoHeadTrackingDevice.
 * load_device sets a flag that decides whether rotation queries reach the source.
 */
#include "platform/sensors/source_head_tracking.h"

namespace tiltaim {

SourceHeadTracking::SourceHeadTracking(std::unique_ptr<OrientationSource> source)
    : source_(std::move(source)) {}

std::vector<std::string> SourceHeadTracking::supported_devices() const {
  std::vector<std::string> devices{std::string(kNoHeadTrackingDevice)};
  if (source_) devices.push_back(source_->device_name());
  return devices;
}

bool SourceHeadTracking::load_device(std::string_view name) {
  if (name == kNoHeadTrackingDevice) {
    source_loaded_ = false;
    stereo_ = StereoDisplay::Off;
    return true;
  }
  // A refused name leaves the loaded device and the stereo mode as they were.
  if (!source_ || name != source_->device_name()) return false;
  source_loaded_ = true;
  stereo_ = StereoDisplay::On;
  return true;
}

std::string SourceHeadTracking::loaded_device() const {
  // source_loaded_ becomes true only after load_device has checked source_, so no null test is
  // needed here.
  return source_loaded_ ? source_->device_name() : std::string(kNoHeadTrackingDevice);
}

Quat SourceHeadTracking::centre_eye_rotation() const {
  return source_loaded_ ? source_->orientation() : Quat::identity();
}

void SourceHeadTracking::poll() {
  if (source_) source_->poll();
}

}  // namespace tiltaim
