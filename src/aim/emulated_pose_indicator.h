#pragma once
// A small picture of where the emulated phone points, for the phone role run on a computer with
// the `emulated` orientation source (the arrow keys): a box spanning the emulated turn's and
// tilt's ranges, a dot at the pose, a ring at the calibrated centre, and the two angles in words.
// Hidden (its face switched off) while another orientation source, or none, is loaded.
//
// The angles are the ones the aim pointer would measure from a centre calibrated straight ahead
// (the emulated source's own yaw and pitch; platform/sensors/emulated_source.h), so the dot moves
// along one axis per arrow key as the pointer does.

#include <string>

#include "core/component.h"
#include "core/handle.h"
#include "core/quaternion.h"
#include "core/vector.h"

namespace tiltaim {

class GameObject;
class RectTransform;
class Text;

class EmulatedPoseIndicator : public Component {
  TILTAIM_COMPONENT(EmulatedPoseIndicator)
 public:
  // The head-tracking device name whose pose is shown.
  static constexpr const char* kEmulatedDevice = "emulated";

  // Shown only while the emulated source is loaded; holds the rest.
  Ref<GameObject> face;
  // The box the dot and the ring move in, the dot (the pose) and the ring (the calibrated
  // centre), both anchored at the box's centre.
  Ref<RectTransform> box;
  Ref<RectTransform> dot;
  Ref<RectTransform> ring;
  // The angles in words.
  Ref<Text> words;
  // Degrees from the box's centre to its left and right edges, and to its top and bottom: the
  // emulated source's limits.
  Vec2 range_deg{80.0f, 45.0f};

  // The turn to the right and the tilt upwards, degrees, that the aim pointer measures from
  // straight ahead for the orientation `centre_eye` (roll ignored).
  static Vec2 AnglesFromAhead(Quat centre_eye);
  // "12.5° right" over "3.0° up"; "straight" over "ahead" at zero.
  static std::string Describe(Vec2 angles_deg);

 protected:
  void on_update() override;

 private:
  // Moves `marker` to `angles_deg` in the box, clamped to its edges; only when it moved, so a
  // still pose redraws nothing.
  void place(RectTransform& marker, Vec2 angles_deg) const;
};

}  // namespace tiltaim
