#pragma once
// The fire screen of the game view. Touching it fires, in one of two styles:
// - precise mode (the default): a press freezes the pointer where the phone aims, the finger
//   then nudges it finely (0.0001 of the screen per pixel), and the release clicks there; the
//   pointer stays frozen until the desktop reports the click done;
// - otherwise a press clicks at once where the phone aims.
// Arcade button A acts like the touch (in the other style it holds the desktop's left button),
// B holds the desktop's right button, and the state image's colour shows what is held.
// Without a connection nothing is sent; the colours and the freeze still change.

#include "core/colour.h"
#include "core/component.h"
#include "core/event.h"
#include "core/handle.h"
#include "core/stick_arcade.h"
#include "core/vector.h"

namespace tiltaim {

class GameObject;
class Image;

class UIFire : public Component, public I_StickArcade {
  TILTAIM_COMPONENT(UIFire)
 public:
  // Phone preference (integer, default 1): precise mode is on exactly when it is 1.
  static constexpr const char* kPreciseMouseKey = "PreciseMouse";
  // Screen fractions the pointer moves per pixel of finger movement during a precise drag.
  static constexpr float kDragPerPixel = 0.0001f;
  static constexpr Colour kReleasedColour{1.0f, 1.0f, 1.0f, 1.0f};

  Ref<Image> UI_FireState;                       // the state image
  Colour _colorFire{1.0f, 0.45f, 0.1f, 1.0f};    // while the touch, the stick or A is held
  Colour _colorReload{0.25f, 0.6f, 1.0f, 1.0f};  // while B is held
  Ref<GameObject> _uiCalibration;                // the carousel's calibration screen
  // Where the first finger was at the last step of the precise drag: window pixels, y down.
  Vec2 _overrideMouseFingerLocation;
  // Raised whenever the trigger fires (a click, or the left button going down), sent or not.
  Event<> on_fire;
  // Raised when B goes down (the desktop's right button), sent or not.
  Event<> on_second_click;

  static bool PreciseMouse();
  static void PreciseMouse(bool value);

  // The press and the release of the screen's touch area.
  void ScreenClicDown();
  void ScreenClicUp();

  void ButtonStickPress() override { ScreenClicDown(); }
  void ButtonStickRelease() override { ScreenClicUp(); }
  void ButtonAPress() override;
  void ButtonARelease() override;
  void ButtonBPress() override;
  void ButtonBRelease() override;

 protected:
  // Before calibration the carousel turns to the calibration screen.
  void on_enable() override;
  // A hidden fire screen gets no release for its presses: they stop holding the freeze.
  void on_disable() override;
  // The precise drag.
  void on_update() override;

 private:
  void set_colour(Colour colour);
  void start_override();

  // Precise presses of this screen whose release has not come.
  int presses_held_ = 0;
};

}  // namespace tiltaim
