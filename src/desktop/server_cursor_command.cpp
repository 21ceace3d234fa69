/*
 * Forwards cursor moves and button changes to the platform's injector, one injector call per
 * method. The injector is looked up afresh each time, so installing or replacing one takes effect
 * at the next call.
 */
#include "desktop/server_cursor_command.h"

#include "core/mouse_injector.h"
#include "core/platform.h"
#include "desktop/mouse_event_flags.h"

namespace tiltaim {
namespace {

MouseInjector& injector_for(std::string_view function) {
  MouseInjector* injector = platform().injector;
  if (!injector) throw NotSupportedError(function, kNoInjectorReason);
  return *injector;
}

void button_event(MouseEventFlags flag) {
  // Only the flag carries information, so clicking at a given pixel takes MousePosition first,
  // then the press and its matching release.
  injector_for("mouse_event").mouse_event(static_cast<int>(flag), 0, 0, 0, 0);
}

}  // namespace

void ServerCursorCommand::MousePosition(int x, int y) {
  injector_for("SetCursorPos").set_cursor_pos(x, y);
}

void ServerCursorCommand::MouseLeftClick() {
  button_event(MouseEventFlags::LEFTDOWN);
}
void ServerCursorCommand::MouseLeftRelease() {
  button_event(MouseEventFlags::LEFTUP);
}
void ServerCursorCommand::MouseRightClick() {
  button_event(MouseEventFlags::RIGHTDOWN);
}
void ServerCursorCommand::MouseRightRelease() {
  button_event(MouseEventFlags::RIGHTUP);
}
void ServerCursorCommand::MouseMiddleClick() {
  button_event(MouseEventFlags::MIDDLEDOWN);
}
void ServerCursorCommand::MouseMiddleRelease() {
  button_event(MouseEventFlags::MIDDLEUP);
}

}  // namespace tiltaim
