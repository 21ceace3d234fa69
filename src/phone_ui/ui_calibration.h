#pragma once
// The calibration screen: its button (or arcade button A or B) takes the current orientation as
// the screen centre, starts the pointer stream and switches to the game view. The screen's
// second child is shown once a calibration has been made from it.

#include "core/component.h"
#include "core/event.h"
#include "core/handle.h"
#include "core/stick_arcade.h"

namespace tiltaim {

class Toggle;

class UICalibration : public Component, public I_StickArcade {
  TILTAIM_COMPONENT(UICalibration)
 public:
  Ref<Toggle> menuToggle;  // the controller's menu toggle
  // Raised right before the centre is taken and right after the calibration is complete (the
  // tutorial follows both).
  Event<> on_calibrating;
  Event<> on_calibrated;

  void ButtonCalibrate();

  void ButtonStickPress() override {}
  void ButtonStickRelease() override {}
  void ButtonAPress() override { ButtonCalibrate(); }
  void ButtonARelease() override {}
  void ButtonBPress() override { ButtonCalibrate(); }
  void ButtonBRelease() override {}
};

}  // namespace tiltaim
