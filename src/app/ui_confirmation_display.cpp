/*
 * Turns a repeated request into a confirmation: doneOnce marks the window as open,
 * ConfirmationDisplay opens it and shows the banner, and on_update counts doneOnceTime down until
 * it closes.
 */
#include "app/ui_confirmation_display.h"

#include "core/game_object.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/text.h"

namespace tiltaim {

UIConfirmationDisplay::State& UIConfirmationDisplay::state(Runtime& runtime) {
  return runtime.state<State>();
}

UIConfirmationDisplay::State& UIConfirmationDisplay::state() {
  return Runtime::current_state<State>();
}

void UIConfirmationDisplay::on_start() {
  state(game_object().runtime())._instance = Ref<UIConfirmationDisplay>(this);
}

void UIConfirmationDisplay::on_update() {
  if (!doneOnce) return;
  // A long frame still costs one fixed step, so a low frame rate lengthens the window in real
  // time.
  doneOnceTime -= game_object().runtime().time().fixed_delta_s;
  if (doneOnceTime <= 0.0f) doneOnce = false;
}

bool UIConfirmationDisplay::ConfirmationDisplay(textType text) {
  // A press inside the window confirms whatever `text` it passes, and neither restarts the
  // countdown nor closes the window.
  if (doneOnce) return true;
  doneOnceTime = 2.0f;
  doneOnce = true;
  DisplayText(text);
  return false;
}

void UIConfirmationDisplay::DisplayText(textType text) {
  for (auto& label : _text)
    if (Text* t = label.get()) t->game_object().set_active(false);
  // A negative value wraps to a huge index, so the one size check covers both ends.
  const auto index = static_cast<size_t>(text);
  if (index < _text.size())
    if (Text* t = _text[index].get()) {
      t->game_object().set_active(true);
      // What the user is asked, for a script's `wait ... log banner:` and the log's reader.
      log_info("banner: " + t->text);
    }
  if (Animator* animator = _animator.get()) animator->set_trigger("Start");
}

}  // namespace tiltaim
