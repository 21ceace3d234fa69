#pragma once
// The press-twice banner: a first leave request shows its text and opens a confirmation window;
// a second request inside the window confirms. The window is counted in fixed steps per frame
// (2.0 s worth of 0.02 s steps, so about 100 frames), not in clock time.

#include <cstdint>
#include <vector>

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class Runtime;
class Text;
class Animator;

enum class textType : std::int32_t { Exit = 0, Disco = 1, Lobby = 2 };

class UIConfirmationDisplay : public Component {
  TILTAIM_COMPONENT(UIConfirmationDisplay)
 public:
  // Class-level, one per runtime.
  struct State {
    // The banner that started last; every leave request goes to it.
    Ref<UIConfirmationDisplay> _instance;
  };
  static State& state(Runtime& runtime);
  static State& state();

  std::vector<Ref<Text>> _text;  // one label per textType, at the index of its value
  Ref<Animator> _animator;       // plays the show animation on the trigger "Start"
  bool doneOnce = false;
  float doneOnceTime = 0.0f;  // seconds left in the window, counted in fixed steps

  // True when a first press opened the window that is still open; otherwise shows `text`, opens
  // the window and returns false.
  bool ConfirmationDisplay(textType text);
  // Shows the label of `text` alone and sets the trigger "Start".
  void DisplayText(textType text);

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace tiltaim
