/*
 * Carries out each cursor operation as one injector call and turns a missing injector or a failed
 * call into a NotSupportedError. A move hands its pixel straight to the injector; a button
 * operation passes one flag to mouse_event, which translates it into a button and a state first.
 * The injector is looked up again at every call, so nothing is cached between operations.
 */
#include "desktop/server_cursor_command.h"

#include <cassert>
#include <optional>

#include "core/mouse_injector.h"
#include "core/platform.h"
#include "desktop/mouse_event_flags.h"

namespace tiltaim {
namespace {

// `function` only names the Windows call in the error text; it does not affect the lookup.
MouseInjector& injector_for(std::string_view function) {
  MouseInjector* injector = platform().injector;
  if (!injector) throw NotSupportedError(function, kNoInjectorReason);
  return *injector;
}

// Keeps the injector's own reason as the second half of the exception's text.
void throw_on_failure(std::string_view function, const VoidResult& result) {
  if (!result) throw NotSupportedError(function, result.error().message);
}

// The one button transition a mouse_event flag bit stands for.
struct ButtonTransition {
  MouseButton button;
  ButtonState state;
};

// A flag that is no single button transition reaches the assert. With NDEBUG defined the assert
// vanishes and the result is nullopt, on which mouse_event returns without injecting or throwing.
std::optional<ButtonTransition> transition_of(MouseEventFlags flag) {
  switch (flag) {
    case MouseEventFlags::LEFTDOWN:
      return ButtonTransition{MouseButton::Left, ButtonState::Down};
    case MouseEventFlags::LEFTUP:
      return ButtonTransition{MouseButton::Left, ButtonState::Up};
    case MouseEventFlags::RIGHTDOWN:
      return ButtonTransition{MouseButton::Right, ButtonState::Down};
    case MouseEventFlags::RIGHTUP:
      return ButtonTransition{MouseButton::Right, ButtonState::Up};
    case MouseEventFlags::MIDDLEDOWN:
      return ButtonTransition{MouseButton::Middle, ButtonState::Down};
    case MouseEventFlags::MIDDLEUP:
      return ButtonTransition{MouseButton::Middle, ButtonState::Up};
    case MouseEventFlags::MOVE:
    case MouseEventFlags::ABSOLUTE:
      break;
  }
  assert(false && "mouse_event takes one of the six button flags; moves go through MousePosition");
  return std::nullopt;
}

// mouse_event with one button flag, all other arguments 0.
void mouse_event(MouseEventFlags flag) {
  const std::optional<ButtonTransition> t = transition_of(flag);
  if (!t) return;
  // The injector is resolved before set_button can run, so without one the exception leaves here
  // with nothing pressed or released.
  throw_on_failure("mouse_event", injector_for("mouse_event").set_button(t->button, t->state));
}

}  // namespace

void ServerCursorCommand::MousePosition(int x, int y) {
  throw_on_failure("SetCursorPos", injector_for("SetCursorPos").move_to(x, y));
}

void ServerCursorCommand::MouseLeftClick() {
  mouse_event(MouseEventFlags::LEFTDOWN);
}
void ServerCursorCommand::MouseLeftRelease() {
  mouse_event(MouseEventFlags::LEFTUP);
}
void ServerCursorCommand::MouseRightClick() {
  mouse_event(MouseEventFlags::RIGHTDOWN);
}
void ServerCursorCommand::MouseRightRelease() {
  mouse_event(MouseEventFlags::RIGHTUP);
}
void ServerCursorCommand::MouseMiddleClick() {
  mouse_event(MouseEventFlags::MIDDLEDOWN);
}
void ServerCursorCommand::MouseMiddleRelease() {
  mouse_event(MouseEventFlags::MIDDLEUP);
}

}  // namespace tiltaim
