#pragma once
// The phone's orientation in the page: the browser's DeviceOrientationEvent (alpha, beta,
// gamma: the intrinsic Z-X'-Y'' angles of the device frame in the earth frame, right-handed,
// degrees), as the same sensor attitude the native motion fusion gives, with the screen's
// orientation angle taken out, so a page the browser turned to landscape points the way the
// phone is held. Its device name is "motion", as the native sensors', so the aim pointer loads
// it the same way. Before the first event it reads the identity.
// Does not: fuse anything itself (the browser does), read the Generic Sensor API.

#include "core/quaternion.h"
#include "platform/sensors/orientation_source.h"

namespace tiltaim {

// The device attitude (device x right, y to the top edge, z out of the screen, rotating device
// vectors into the earth frame; core/head_tracking.h's sensor convention) of a
// DeviceOrientationEvent's angles, for a screen turned `screen_angle_deg` counter-clockwise
// (screen.orientation.angle).
Quat attitude_from_device_orientation(double alpha_deg, double beta_deg, double gamma_deg,
                                      double screen_angle_deg);

class WebOrientationSource final : public OrientationSource {
 public:
  std::string device_name() const override { return "motion"; }
  void poll() override;
  Quat orientation() const override { return orientation_; }
  bool has_reading() const { return has_reading_; }

 private:
  Quat orientation_ = Quat::identity();
  bool has_reading_ = false;
};

}  // namespace tiltaim
