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

class AimFixture : public ::testing::Test {
 protected:
  AimFixture() : scoped_(services()) {}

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
