#pragma once
// The first-play tutorial over the controller: a hint panel and a hint animation per step, shown
// to a phone that has not been calibrated since the application started. The steps: 0 calibrate,
// 1 set the screen size, 2 fire, 3 reload, 4 second click, 5 pause, 6 start playing. Each step's
// handler acts only at its step; the scene binds them beside the controls' own handlers.
//
// Transitions beyond the step handlers, so that the walk-through never stalls:
// - OnCalibrated (after a calibration made while the tutorial runs): step 0 -> 1, then
//   DriftCorrectionDone shows panel 1;
// - OnReload takes step 3 to 4 with no panel; OnPointerBackOnScreen (the pointer is back on the
//   screen after that reload) then shows panel 4 and starts its hint;
// - ButtonSkip at the pause step goes on to step 6 as its second press would: the pause is the
//   computer's (its options bar), which the person holding the phone may not reach.
// ButtonSecondClick follows B in the game view, ButtonPause each pause and resume of this phone
// by the computer as it reaches the phone; both need two presses the first time.
// The calibration handler acts only while the tutorial runs: bound beside the calibration button,
// it would otherwise clear GyroCalibrated after every calibration and stop the pointer stream.
// Hint animations are expected inside their panels, so a hint shows only with its panel.

#include <cstdint>
#include <vector>

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class Animator;
class GameObject;

class UITutorialGame : public Component {
  TILTAIM_COMPONENT(UITutorialGame)
 public:
  // Phone preference (integer): 1 once the user finished with ButtonLetsPlay, 0 after
  // ButtonShowAgain. Nothing reads it back.
  static constexpr const char* kTutorialGameDoneKey = "TutorialGameDone";

  std::vector<Ref<GameObject>> _panels;  // a hint panel per step (at least seven)
  std::vector<Ref<Animator>> _anims;     // a hint animation per step; entry 3 may be empty
  Ref<Animator> _menuPanel;              // the option menu panel's animation; may be unset
  std::int32_t currentPanel = 0;
  std::int32_t done = 0;  // 1 once the size step's settings have been opened
  bool pauseDoneOnce = false;
  bool secondeClickDoneOnce = false;

  // Whether the walk-through is showing (from its start until ButtonLetsPlay).
  bool running() const { return running_; }

  void TutorialGameDone(bool value);

  void ButtonShowAgain();
  void ButtonCalibration();
  void OnCalibrated();
  void DriftCorrectionDone();
  void ButtonSizeOpen();
  void ButtonSizeClose();
  void ButtonFire();
  void OnReload();
  void OnPointerBackOnScreen();
  void ButtonSecondClick();
  void ButtonPause();
  void ButtonSkip();
  void ButtonLetsPlay();

 protected:
  void on_start() override { Start(); }

 private:
  void Start();
  int panel_count() const { return static_cast<int>(_panels.size()); }
  int anim_count() const { return static_cast<int>(_anims.size()); }
  void show(int step, bool shown) const;
  Animator* anim(int step) const;
  void trigger(int step, const char* name) const;
  void stop_all() const;
  // Shows the panel of `step` when there is one and starts its hint.
  void enter(int step);

  bool running_ = false;
  bool back_on_screen_pending_ = false;
};

}  // namespace tiltaim
