#pragma once
// The head-tracking service, installed as `platform().head_tracking`: the phone's orientation as
// the local rotation of a centre-eye node, in the tracking frame (x right, y up, z forward,
// left-handed; see core/quaternion.h). The phone is held like a remote control, screen up: its
// top edge is the tracking frame's local y axis (the pointing axis) and the screen's outward
// normal is its local -z axis. Backends live in platform/sensors and are chosen with
// `--orientation`.

#include <string>
#include <string_view>
#include <vector>

#include "core/quaternion.h"

namespace tiltaim {

// Index 0 of every device list; loading it makes the centre-eye rotation the identity.
inline constexpr std::string_view kNoHeadTrackingDevice = "None";

enum class StereoDisplay { Off, On };

class HeadTracking {
 public:
  virtual ~HeadTracking() = default;

  // "None" first, then the orientation sources this process can load (at most one: the one
  // chosen on the command line).
  virtual std::vector<std::string> supported_devices() const = 0;
  // Makes the named device the one that drives the centre-eye rotation. Loading a source switches
  // the stereo display on, as a head-mounted device would; loading "None" switches it off.
  // Returns false, changing nothing, when no supported device has that name.
  virtual bool load_device(std::string_view name) = 0;
  // The name of the loaded device; "None" until a source is loaded.
  virtual std::string loaded_device() const = 0;

  // Whether the view would be drawn for a head-mounted display. Nothing here draws in stereo; the
  // flag is kept for the display backend and for the aim pointer, which switches it off.
  virtual void set_stereo_display(StereoDisplay mode) = 0;
  virtual StereoDisplay stereo_display() const = 0;

  // The centre-eye node's local rotation in the tracking frame, a unit quaternion.
  virtual Quat centre_eye_rotation() const = 0;

  // Reads the sensors (or the clock, the input) once. Call it at the start of every frame, after
  // the input's begin_frame, before components update.
  virtual void poll() = 0;
};

// The quarter turn about x that carries forward (0,0,1) onto (0,-1,0) and up (0,1,0) onto
// forward: it takes a phone lying flat, screen up, top edge forward, to the tracking frame's
// pointing pose.
inline constexpr Quat kQuarterTurnAboutX{0.70710678f, 0.0f, 0.0f, 0.70710678f};

// The motion-sensor path from a phone's attitude to the tracking frame. `attitude` is the sensor
// attitude in the usual phone convention: device frame x right, y towards the top edge, z out of
// the screen; world frame east-north-up; both right-handed; it rotates device vectors into the
// world. Rewriting it as (x, y, -z, -w) mirrors it into the left-handed tracking frame, and the
// quarter turn puts world up on y and north on z. With the phone flat, screen up, top edge
// north, the result is kQuarterTurnAboutX: pointing forward.
constexpr Quat tracking_from_sensor_attitude(Quat attitude) {
  return kQuarterTurnAboutX * Quat{attitude.x, attitude.y, -attitude.z, -attitude.w};
}

}  // namespace tiltaim
