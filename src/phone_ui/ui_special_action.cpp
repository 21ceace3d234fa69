/*
 * Puts the stored choices on the toggles once at the start, then carries the user's changes back
 * to where they are kept. In both toggle lists a child's index is the value itself, so the scene's
 * child order must match the enum values. The two handlers that take an integer check it before
 * casting it to an enum.
 */
#include "phone_ui/ui_special_action.h"

#include "aim/gyro_to_mouse_convertor.h"
#include "core/game_object.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/ui/layout_group.h"
#include "core/ui/toggle.h"
#include "link/client_cursor.h"
#include "phone_ui/ui_fire.h"

namespace tiltaim {
namespace {

constexpr std::int32_t kModeCount = 3;  // Nothing, RightClic, MiddleClic

std::int32_t shown_mode() {
  return static_cast<std::int32_t>(ClientCursor::StoredReloadClick());
}

// Switches on the toggle of child `on` of `list` and the others off, without their handlers.
void show_choice(GameObject* list, std::int32_t on) {
  if (!list) return;
  // A child without a toggle is skipped but still counts, so later toggles keep their values: with
  // `on` 2, only the toggle under the third child goes on. An `on` outside the list switches them
  // all off.
  for (size_t i = 0; i < list->child_count(); ++i)
    if (Toggle* t = list->child(i).get_component_in_children<Toggle>(IncludeInactive::Yes))
      t->set_is_on_without_notify(static_cast<std::int32_t>(i) == on);
}

}  // namespace

void UISpecialAction::on_start() {
  show_choice(ToggleListSpecialAction.get(), shown_mode());
  show_choice(ToggleListSmoothing.get(),
              static_cast<std::int32_t>(GyroToMouseConvertor::Smoothing()));
  if (Toggle* precise = TogglePreciseCursor.get())
    precise->set_is_on_without_notify(UIFire::PreciseMouse());
  force_layout_now(game_object());
}

void UISpecialAction::ToggleSpecialAction(std::int32_t specialActionClicType) {
  // 0 to 2 pass; -1 or 3 is logged and leaves the stored choice as it was.
  if (specialActionClicType < 0 || specialActionClicType >= kModeCount) {
    log_error("UISpecialAction.ToggleSpecialAction: " + std::to_string(specialActionClicType) +
              " is not a special-action mode (0 Nothing, 1 RightClic, 2 MiddleClic)");
    return;
  }
  const auto mode = static_cast<SpecialActionClicType>(specialActionClicType);
  if (ClientCursor* local = ClientCursor::InstanceLocal()) {
    local->SetSpecialActionClic(mode);
  } else if (Preferences* prefs = platform().prefs) {
    prefs->set_int(ClientCursor::kReloadClickKey, specialActionClicType);
  }
}

void UISpecialAction::TogglePreciseMouse(bool newValue) {
  UIFire::PreciseMouse(newValue);
}

void UISpecialAction::ToggleSmoothing(std::int32_t smoothing) {
  // Compared with the named values rather than a count, so a new PointerSmoothing value is refused
  // until it is added here.
  if (smoothing != static_cast<std::int32_t>(PointerSmoothing::FiveFrameMean) &&
      smoothing != static_cast<std::int32_t>(PointerSmoothing::OneEuro)) {
    log_error("UISpecialAction.ToggleSmoothing: " + std::to_string(smoothing) +
              " is not a smoothing (0 five-frame mean, 1 One Euro filter)");
    return;
  }
  GyroToMouseConvertor::SetSmoothing(static_cast<PointerSmoothing>(smoothing));
}

}  // namespace tiltaim
