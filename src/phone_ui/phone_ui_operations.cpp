/*
 * Binds operation names to member functions of the phone's screens through two `add` templates,
 * one for handlers without an argument and one that first converts the argument. Registration goes
 * to the shared Operations instance, so register_phone_ui_operations has to run before a control
 * calls one of these names.
 */
#include "phone_ui/phone_ui_operations.h"

#include "aim/ui_monitor_settings.h"
#include "core/operations.h"
#include "phone_ui/ui_ask_comment.h"
#include "phone_ui/ui_calibration.h"
#include "phone_ui/ui_fire.h"
#include "phone_ui/ui_game_client_screen.h"
#include "phone_ui/ui_game_toggle_menu.h"
#include "phone_ui/ui_phone_status.h"
#include "phone_ui/ui_special_action.h"
#include "phone_ui/ui_tutorial_game.h"

namespace tiltaim {
namespace {

// T is deduced from the member pointer, so it is the class that declares the handler; one
// inherited from a base would be registered under the base type.
template <class T>
void add(const char* name, void (T::*handler)()) {
  Operations::instance().add<T>(name, handler);
}

// An operation whose argument is read by `read` (an arg_* helper) and passed to `handler`.
template <class T, class V, class A>
void add(const char* name, void (T::*handler)(V), Result<A> (*read)(const OperationArg&)) {
  Operations::instance().add_with_arg<T>(
      name, [handler, read](T& target, const OperationArg& arg) -> VoidResult {
        // An argument that cannot be read ends the operation with the reader's error, and the
        // handler is not called. The cast covers readers whose result type A differs from the
        // handler's parameter type V.
        Result<A> value = read(arg);
        if (!value) return value.error();
        (target.*handler)(static_cast<V>(*value));
        return {};
      });
}

}  // namespace

void register_phone_ui_operations() {
  add("ButtonStickPress", &UIGameClientScreen::ButtonStickPress);
  add("ButtonStickRelease", &UIGameClientScreen::ButtonStickRelease);
  add("ButtonAPress", &UIGameClientScreen::ButtonAPress);
  add("ButtonARelease", &UIGameClientScreen::ButtonARelease);
  add("ButtonBPress", &UIGameClientScreen::ButtonBPress);
  add("ButtonBRelease", &UIGameClientScreen::ButtonBRelease);
  add("ToggleMenu", &UIGameToggleMenu::ToggleMenu, &arg_bool);
  add("ScreenClicDown", &UIFire::ScreenClicDown);
  add("ScreenClicUp", &UIFire::ScreenClicUp);
  add("ButtonCalibrate", &UICalibration::ButtonCalibrate);
  add("ButtonComment", &UIAskComment::ButtonComment);
  add("ToggleSpecialAction", &UISpecialAction::ToggleSpecialAction, &arg_int);
  add("TogglePreciseMouse", &UISpecialAction::TogglePreciseMouse, &arg_bool);
  add("ToggleSmoothing", &UISpecialAction::ToggleSmoothing, &arg_int);
  add("SlideScreenSize", &UIMonitorSettings::SlideScreenSize, &arg_float);
  add("ButtonShowAgain", &UITutorialGame::ButtonShowAgain);
  add("ButtonLetsPlay", &UITutorialGame::ButtonLetsPlay);
  add("ButtonSkip", &UITutorialGame::ButtonSkip);
  add("ButtonTakeOver", &UIPhoneStatus::ButtonTakeOver);
}

}  // namespace tiltaim
