#pragma once
// The controller's menu toggle: on shows the option menu, off the game view. Before the phone is
// calibrated the game view cannot be entered: the toggle snaps back on and blinks. Every mode
// change turns the carousel back to its first screen.

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class Animator;
class Button;
class GameObject;
class Toggle;

class UIGameToggleMenu : public Component {
  TILTAIM_COMPONENT(UIGameToggleMenu)
 public:
  Ref<GameObject> Menu;  // the option menu
  Ref<GameObject> Game;  // the game view
  Ref<Button> Stick;     // the stick control; kept for the scene, no behaviour uses it
  Ref<Animator> blink;   // blinked ("Blink") when a switch to the game view is refused

  // The toggle's value-changed handler; isMenu is its new state (on = option menu).
  void ToggleMenu(bool isMenu);

 protected:
  // Applies the toggle's state from the scene.
  void on_start() override;

 private:
  Toggle* toggle() const;
};

}  // namespace tiltaim
