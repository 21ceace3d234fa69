/*
 * Both calls throw NotSupportedError with the stored reason, each under its own Windows function
 * name.
 */
#include "platform/inject/none_injector.h"

namespace tiltaim {

void NoneInjector::set_cursor_pos(int, int) {
  throw NotSupportedError("SetCursorPos", reason_);
}

void NoneInjector::mouse_event(int, int, int, int, int) {
  throw NotSupportedError("mouse_event", reason_);
}

}  // namespace tiltaim
