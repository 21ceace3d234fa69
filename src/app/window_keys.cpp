/*
 * Gives the frame's keys to the keyboard focus in every build role, then, on the desktop, turns
 * F11 and Escape into window and dialog actions. One Escape press does one thing: a reachable
 * cancel button comes before leaving full screen.
 */
#include "app/window_keys.h"

#include "app/scene_names.h"
#include "core/build_role.h"
#include "core/display.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/button.h"
#include "core/ui/keyboard_focus.h"

namespace tiltaim {
namespace {

// The cancel button of the dialog drawn last among those a pointer can reach, or nullptr.
Button* open_dialog_cancel(const Runtime& runtime, const PointerDispatcher& pointers) {
  Button* found = nullptr;
  for (Selectable* control : KeyboardFocus::reachable(runtime, pointers))
    if (auto* button = dynamic_cast<Button*>(control); button && button->cancels_dialog)
      found = button;
  return found;
}

}  // namespace

void handle_window_keys(Runtime& runtime, const Input& input, const PointerDispatcher& pointers) {
  KeyboardFocus::handle(runtime, input, pointers);
  if (build_role() != BuildRole::Desktop) return;
  Display* display = platform().display;
  if (input.key_down(Key::F11) && display) display->set_full_screen(!display->full_screen());
  if (!input.key_down(Key::Escape) || runtime.active_scene() == kSceneCubezap) return;
  if (Button* cancel = open_dialog_cancel(runtime, pointers))
    cancel->click();
  else if (display && display->full_screen())
    display->set_full_screen(false);
}

}  // namespace tiltaim
