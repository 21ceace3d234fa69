#pragma once
// A runtime with a fake preference store and a fake head-tracking service installed.

#include <gtest/gtest.h>

#include "aim/fake_head_tracking.h"
#include "aim/gyro_to_mouse_convertor.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "platform/prefs/memory_preferences.h"

namespace tiltaim {

// The phone held like a remote: yaw turns right, pitch raises the pointing direction, roll turns
// about it; all zero is flat, pointing forward. Degrees.
inline Quat held_phone(float yaw_deg, float pitch_deg, float roll_deg = 0.0f) {
  return Quat::angle_axis(yaw_deg, {0, 1, 0}) * Quat::angle_axis(-pitch_deg, {1, 0, 0}) *
         kQuarterTurnAboutX * Quat::angle_axis(roll_deg, {0, 1, 0});
}

// The aim pointer's process-wide state as a fresh process has it: no calibrated centre, no
// smoothed position. It outlives components on purpose (scene changes), so without this a case
// would start calibrated whenever an earlier case in the same process calibrated.
inline void forget_calibration() {
  GyroToMouseConvertor::ScreenCenter = Quat::identity();
  GyroToMouseConvertor::MediumMouseCoordinate = {0.0f, 0.0f};
}

class AimFixture : public ::testing::Test {
 protected:
  AimFixture() : scoped_(services()) { forget_calibration(); }

  Platform services() {
    Platform p;
    p.prefs = &prefs_;
    p.head_tracking = &tracking_;
    return p;
  }

  void hold(float yaw_deg, float pitch_deg, float roll_deg = 0.0f) {
    tracking_.rotation = held_phone(yaw_deg, pitch_deg, roll_deg);
  }

  MemoryPreferences prefs_;
  FakeHeadTracking tracking_;
  ScopedPlatform scoped_;
  Runtime runtime_;
};

}  // namespace tiltaim
