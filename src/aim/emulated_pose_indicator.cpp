#include "aim/emulated_pose_indicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aim/gyro_to_mouse_convertor.h"
#include "aim/platform_euler.h"
#include "core/game_object.h"
#include "core/head_tracking.h"
#include "core/platform.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"

namespace tiltaim {

Vec2 EmulatedPoseIndicator::AnglesFromAhead(Quat centre_eye) {
  // The aim pointer's own reading, with the phone's start pose (straight ahead) as its centre.
  const Quat rel = inverse(kQuarterTurnAboutX) * GyroToMouseConvertor::RemoveRoll(centre_eye);
  const EulerAnglesDeg e = platform_euler_deg(rel);
  return {GyroToMouseConvertor::adjustCoordinate(e.z), GyroToMouseConvertor::adjustCoordinate(e.x)};
}

std::string EmulatedPoseIndicator::Describe(Vec2 angles_deg) {
  const auto part = [](float deg, const char* plus, const char* minus) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f\u00B0 %s", std::abs(deg), deg >= 0.0f ? plus : minus);
    return std::string(text);
  };
  // Rounded to the tenth shown, so a pose a hair off zero reads as ahead and not as "0.0° left".
  const Vec2 shown{std::round(angles_deg.x * 10.0f) / 10.0f,
                   std::round(angles_deg.y * 10.0f) / 10.0f};
  if (shown.x == 0.0f && shown.y == 0.0f) return "straight\nahead";
  return part(shown.x, "right", "left") + "\n" + part(shown.y, "up", "down");
}

void EmulatedPoseIndicator::place(RectTransform& marker, Vec2 angles_deg) const {
  const RectTransform* area = box.get();
  if (!area) return;
  const Vec2 half = area->size() * 0.5f;
  // Rectangles have y up, as the tilt has.
  const Vec2 at{std::clamp(angles_deg.x / range_deg.x, -1.0f, 1.0f) * half.x,
                std::clamp(angles_deg.y / range_deg.y, -1.0f, 1.0f) * half.y};
  if (std::isfinite(at.x) && std::isfinite(at.y) && !(marker.anchored_position == at))
    marker.anchored_position = at;
}

void EmulatedPoseIndicator::on_update() {
  const HeadTracking* tracking = platform().head_tracking;
  const bool shown = tracking && tracking->loaded_device() == kEmulatedDevice;
  GameObject* shown_face = face.get();
  if (shown_face && shown_face->active_self() != shown) shown_face->set_active(shown);
  if (!shown) return;
  const Vec2 pose = AnglesFromAhead(tracking->centre_eye_rotation());
  if (RectTransform* marker = dot.get()) place(*marker, pose);
  if (RectTransform* centre = ring.get()) {
    const bool calibrated = GyroToMouseConvertor::IsCalibrationDone();
    if (centre->game_object().active_self() != calibrated)
      centre->game_object().set_active(calibrated);
    if (calibrated) {
      // The centre's own pointing, read the same way (it is roll-free already).
      place(*centre, AnglesFromAhead(GyroToMouseConvertor::state().ScreenCenter));
    }
  }
  if (Text* label = words.get()) {
    std::string text = Describe(pose);
    if (label->text != text) label->text = std::move(text);
  }
}

}  // namespace tiltaim
