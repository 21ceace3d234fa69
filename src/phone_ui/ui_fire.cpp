/*
 * Turns presses and releases into commands on the local ClientCursor, or into a pointer freeze
 * kept in ClientCursor::State. In precise mode a press goes through start_override, on_update adds
 * the finger's movement to the frozen coordinate, and the release gives up the hold and sends
 * CmdFire. Holds are counted in presses_held_ for this screen and in the shared
 * OverridePressesHeld; the two must change together, since on_disable takes this screen's share
 * back out of the shared count.
 */
#include "phone_ui/ui_fire.h"

#include "aim/gyro_to_mouse_convertor.h"
#include "core/game_object.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/ui/image.h"
#include "link/client_cursor.h"
#include "phone_ui/ui_game_client_screen.h"

namespace tiltaim {

bool UIFire::PreciseMouse() {
  const Preferences* prefs = platform().prefs;
  return !prefs || prefs->get_int(kPreciseMouseKey, 1) == 1;
}

void UIFire::PreciseMouse(bool value) {
  if (Preferences* prefs = platform().prefs) prefs->set_int(kPreciseMouseKey, value ? 1 : 0);
}

void UIFire::set_colour(Colour colour) {
  if (Image* image = UI_FireState.get()) image->colour = colour;
}

void UIFire::ScreenClicDown() {
  set_colour(_colorFire);
  // In precise mode the touch shares button A's path, and on_fire waits for the release.
  if (PreciseMouse()) {
    ButtonAPress();
    return;
  }
  if (ClientCursor* local = ClientCursor::InstanceLocal()) local->CmdFire();
  on_fire.raise();
}

void UIFire::ScreenClicUp() {
  set_colour(kReleasedColour);
  if (PreciseMouse()) ButtonARelease();
}

void UIFire::start_override() {
  Runtime& runtime = game_object().runtime();
  ClientCursor::State& cursor = ClientCursor::state(runtime);
  cursor.OverrideMouse = true;
  cursor.OverrideMouseCoord = GyroToMouseConvertor::state(runtime).MediumMouseCoordinate;
  ++presses_held_;
  ++cursor.OverridePressesHeld;
  // Without a finger (arcade button A) the previous drag origin stays.
  if (const Input* input = platform().input)
    if (const auto touch = input->first_touch()) _overrideMouseFingerLocation = touch->position_px;
}

void UIFire::ButtonAPress() {
  set_colour(_colorFire);
  if (PreciseMouse()) {
    start_override();
    return;
  }
  if (ClientCursor* local = ClientCursor::InstanceLocal()) local->CmdLeftClic();
  on_fire.raise();
}

void UIFire::ButtonARelease() {
  set_colour(kReleasedColour);
  ClientCursor* local = ClientCursor::InstanceLocal();
  if (!PreciseMouse()) {
    if (local) local->CmdLeftRelease();
    return;
  }
  ClientCursor::State& cursor = ClientCursor::state(game_object().runtime());
  // A release whose press on_disable has already given up must leave both counts alone, or the
  // shared one would fall below the holds that remain.
  const bool held = presses_held_ > 0;
  if (held) {
    --presses_held_;
    --cursor.OverridePressesHeld;
  }
  if (local) {
    local->CmdFire();
    // The press's hold on the freeze passes to the fire until the desktop answers it.
    if (held) ++cursor.OverrideFiresUnanswered;
  } else {
    // With no local cursor no fire was sent and no answer will come, so the end of the freeze is
    // requested here.
    ClientCursor::EndOverrideIfUnheld();
  }
  on_fire.raise();
}

void UIFire::ButtonBPress() {
  set_colour(_colorReload);
  if (ClientCursor* local = ClientCursor::InstanceLocal()) local->CmdRightClic();
  on_second_click.raise();
}

void UIFire::ButtonBRelease() {
  set_colour(kReleasedColour);
  if (ClientCursor* local = ClientCursor::InstanceLocal()) local->CmdRightRelease();
}

void UIFire::on_enable() {
  if (GyroToMouseConvertor::IsCalibrationDone()) return;
  GameObject* calibration = _uiCalibration.get();
  UIGameClientScreen* carousel = UIGameClientScreen::Instance();
  if (calibration && carousel) carousel->SetScreen(*calibration);
}

void UIFire::on_disable() {
  // Only this screen's holds are taken back: with 2 here and 3 in the shared count, 1 remains for
  // its other holder.
  ClientCursor::state(game_object().runtime()).OverridePressesHeld -= presses_held_;
  presses_held_ = 0;
  ClientCursor::EndOverrideIfUnheld();
}

void UIFire::on_update() {
  ClientCursor::State& cursor = ClientCursor::state(game_object().runtime());
  if (!cursor.OverrideMouse) return;
  const Input* input = platform().input;
  const auto touch = input ? input->first_touch() : std::nullopt;
  if (!touch) return;
  // Window pixels grow downward like the pointer's y, so a finger moved up moves it up.
  const Vec2 d = touch->position_px - _overrideMouseFingerLocation;
  // The origin follows the finger so that each frame adds only its own step; 50 pixels to the
  // right add 50 * 0.0001 = 0.005 to x.
  _overrideMouseFingerLocation = touch->position_px;
  cursor.OverrideMouseCoord += d * kDragPerPixel;
}

}  // namespace tiltaim
