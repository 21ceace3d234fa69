/*
 * Runs the walk-through as a small state machine whose state is currentPanel. A step's handler
 * returns unless its step is current, then hides its panel, stops its hint and moves on, mostly
 * through enter(). Start resets the walk to step 0 and decides whether it runs at all; running_
 * gates the calibration handlers and the log. Two transitions wait for outside events: the end of
 * the calibration, and the pointer's return after a reload.
 */
#include "phone_ui/ui_tutorial_game.h"

#include <string>

#include "aim/gyro_to_mouse_convertor.h"
#include "core/game_object.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/ui/animator.h"
#include "link/client_cursor.h"
#include "phone_ui/fire_trigger.h"

namespace tiltaim {

// Steps without an entry are ignored, so callers may pass a step beyond the end of the list.
void UITutorialGame::show(int step, bool shown) const {
  if (step < 0 || step >= panel_count()) return;
  if (GameObject* panel = _panels[static_cast<size_t>(step)].get()) panel->set_active(shown);
}

Animator* UITutorialGame::anim(int step) const {
  if (step < 0 || step >= anim_count()) return nullptr;
  return _anims[static_cast<size_t>(step)].get();
}

void UITutorialGame::trigger(int step, const char* name) const {
  fire_trigger(anim(step), name);
}

void UITutorialGame::stop_all() const {
  for (int i = 0; i < anim_count(); ++i) trigger(i, "Stop");
}

void UITutorialGame::enter(int step) {
  currentPanel = step;
  if (running_) log_info("tutorial showing: step " + std::to_string(step));
  if (step < panel_count()) show(step, true);
  if (Animator* a = anim(step)) {
    a->game_object().set_active(true);
    a->set_trigger("Tutorial");
  }
}

void UITutorialGame::TutorialGameDone(bool value) {
  if (Preferences* prefs = platform().prefs) prefs->set_int(kTutorialGameDoneKey, value ? 1 : 0);
}

// pauseDoneOnce and secondeClickDoneOnce are not reset, so in a repeated walk-through one press is
// enough at those steps.
void UITutorialGame::Start() {
  currentPanel = 0;
  done = 0;
  back_on_screen_pending_ = false;
  if (Animator* menu = _menuPanel.get())
    if (menu->is_in_state("PanelMenuOption Show")) menu->set_trigger("Hide");
  // Cleared before the calibration check, so a phone that is already calibrated leaves here with
  // no tutorial running.
  running_ = false;
  if (GyroToMouseConvertor::IsCalibrationDone()) return;
  for (int i = 1; i < anim_count(); ++i) trigger(i, "Disable");
  trigger(0, "Tutorial");
  show(0, true);
  running_ = true;
  log_info("tutorial showing: step 0, calibrate");
}

void UITutorialGame::ButtonShowAgain() {
  TutorialGameDone(false);
  Start();
}

void UITutorialGame::ButtonCalibration() {
  if (currentPanel != 0 || !running_) return;
  show(0, false);
  trigger(0, "Stop");
  // Bound before the calibration itself, which sets the flag again once the centre is taken.
  if (ClientCursor* local = ClientCursor::InstanceLocal()) local->GyroCalibrated = false;
  stop_all();
}

void UITutorialGame::OnCalibrated() {
  if (currentPanel != 0 || !running_ || !GyroToMouseConvertor::IsCalibrationDone()) return;
  currentPanel = 1;
  log_info("tutorial showing: step 1");
  DriftCorrectionDone();
}

// Switches on every hint whose own object is inactive, not just the current one; those of later
// steps stay hidden with their panels. Hints already active are skipped, so their animation does
// not restart.
void UITutorialGame::DriftCorrectionDone() {
  if (currentPanel < panel_count()) show(currentPanel, true);
  for (int i = 0; i < anim_count(); ++i) {
    Animator* a = anim(i);
    if (!a || a->game_object().active_self()) continue;
    a->game_object().set_active(true);
    a->set_trigger("Tutorial");
  }
}

void UITutorialGame::ButtonSizeOpen() {
  if (currentPanel != 1) return;
  // The first press only hides the panel and stays at step 1; the next one finds done at 1 and
  // closes the step, which leads to step 2.
  if (done == 0) {
    done = 1;
    show(1, false);  // out of the way while the user adjusts the size
    return;
  }
  ButtonSizeClose();
}

void UITutorialGame::ButtonSizeClose() {
  if (currentPanel != 1) return;
  trigger(1, "Stop");
  show(1, false);
  enter(2);
}

void UITutorialGame::ButtonFire() {
  if (currentPanel != 2) return;
  show(2, false);
  trigger(2, "Stop");
  currentPanel = 3;
  if (running_) log_info("tutorial showing: step 3");
  if (currentPanel != panel_count()) show(3, true);
}

void UITutorialGame::OnReload() {
  if (currentPanel != 3) return;
  show(3, false);
  trigger(3, "Stop");
  currentPanel = 4;
  // Panel 4 waits for OnPointerBackOnScreen, and only in a running tutorial.
  back_on_screen_pending_ = running_;
}

void UITutorialGame::OnPointerBackOnScreen() {
  if (!back_on_screen_pending_ || currentPanel != 4) return;
  back_on_screen_pending_ = false;
  enter(4);
}

void UITutorialGame::ButtonSecondClick() {
  if (currentPanel != 4) return;
  // The first press ever is only remembered and the step stays at 4; the second moves on to 5.
  if (!secondeClickDoneOnce) {
    secondeClickDoneOnce = true;
    return;
  }
  show(4, false);
  trigger(4, "Stop");
  back_on_screen_pending_ = false;
  currentPanel = 5;
  if (currentPanel != panel_count()) enter(5);
}

void UITutorialGame::ButtonPause() {
  if (currentPanel != 5) return;
  if (!pauseDoneOnce) {
    pauseDoneOnce = true;
    return;
  }
  show(5, false);
  trigger(5, "Stop");
  enter(6);
}

void UITutorialGame::ButtonSkip() {
  if (currentPanel != 5) return;
  // Marks the first press as done, so ButtonPause goes straight on to step 6.
  pauseDoneOnce = true;
  ButtonPause();
}

// Has no step check, so it ends the tutorial from whichever step is current.
void UITutorialGame::ButtonLetsPlay() {
  show(currentPanel, false);
  stop_all();
  TutorialGameDone(true);
  running_ = false;
  back_on_screen_pending_ = false;
}

}  // namespace tiltaim
