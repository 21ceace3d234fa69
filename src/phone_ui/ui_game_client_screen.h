#pragma once
// The phone's controller screen: the option menu, a carousel of option screens of which one is
// shown at a time, with a strip of page indicators, beside the game view. The three on-screen
// arcade controls (stick, A, B) report their presses and releases here, and each is passed on to
// the screen that has the user's attention (I_StickArcade). The stick press also turns the
// carousel to the next screen.
//
// A release goes to the screen that took its press, even when the attention has moved since:
// an A press on the calibration screen switches to the game view, and its release must not
// reach the fire screen and click on the desktop. A release whose press went nowhere goes
// nowhere.
//
// Screens may withdraw themselves while the carousel is being built (they wake then); the
// others still wake, and withdrawing a screen twice changes nothing the second time.

#include <string>
#include <vector>

#include "core/colour.h"
#include "core/handle.h"
#include "core/singleton.h"
#include "core/stick_arcade.h"

namespace tiltaim {

class Animator;
class GameObject;
class Image;

class UIGameClientScreen : public Singleton<UIGameClientScreen>, public I_StickArcade {
  TILTAIM_COMPONENT(UIGameClientScreen)
 public:
  // How a page indicator looks: its picture and its tint.
  struct IndicatorLook {
    std::string picture;
    Colour colour;
  };

  // --- set in the scene ---
  // Its direct children are the screens, in order; whether it is active decides the mode
  // (active: the option menu is shown). The screens must be inactive until the carousel wakes.
  Ref<GameObject> OptionMenu;
  // The indicator strip; it holds two templates: the selected look first, then the unselected
  // look, whose rectangle also gives the size of one indicator.
  Ref<GameObject> Sliders;
  // The game view: it receives the arcade events while the option menu is hidden.
  Ref<GameObject> NoMenu;
  // Blinked ("Blink") when the stick is pressed in the game view.
  Ref<Animator> blinkMenu;

  // --- taken from the templates when the carousel is built ---
  IndicatorLook selectionOn;
  IndicatorLook selectionOff;

  // The screens and their indicators: the i-th indicator belongs to the i-th screen.
  std::vector<Ref<GameObject>> ScreenList;
  std::vector<Ref<Image>> SliderList;

  int CurrentScreen() const { return _currentScreen; }
  // Shows screen `v` modulo the number of screens (switching it off and on again when it is
  // already shown) and updates the indicators. Nothing happens while there is no screen.
  void CurrentScreen(int v);
  // Shows `NewScreen`. A screen that is not in the list is a mistake of the caller: asserted,
  // then nothing happens. Before the carousel is built nothing happens either (it shows its
  // first screen once built).
  void SetScreen(GameObject& NewScreen);
  // Withdraws `NewScreen` and its indicator for good. A screen that is not in the list (already
  // withdrawn) changes nothing.
  void RemoveScreen(GameObject& NewScreen);
  // The interface of the screen that has the user's attention, or nullptr.
  I_StickArcade* GetCurrentInteractionScreen() const;
  // A swipe across the option menu: `pages` forward (negative: back), wrapping. Before
  // calibration the page stays and blinks, as with the stick; outside the option menu nothing
  // happens.
  void Swipe(int pages);
  bool option_menu_shown() const;

  void ButtonStickPress() override;
  void ButtonStickRelease() override;
  void ButtonAPress() override;
  void ButtonARelease() override;
  void ButtonBPress() override;
  void ButtonBRelease() override;

 protected:
  void on_wake() override;

 private:
  // The screen that took a control's press, which its release goes to.
  struct PressTaker {
    Ref<Component> screen;
  };

  void build();
  // Whether the phone may turn pages: its cursor is calibrated. Otherwise the shown page blinks
  // to point at its own control.
  bool may_turn_pages();
  void refresh_indicators();
  // The component of `screen` that implements I_StickArcade, or nullptr.
  static Component* arcade_component(GameObject* screen);
  Component* current_interaction_component() const;
  void press(PressTaker& taker, void (I_StickArcade::*operation)());
  void release(PressTaker& taker, void (I_StickArcade::*operation)());
  int index_of(const GameObject& screen) const;
  void withdraw(int index);

  int _currentScreen = 0;
  PressTaker stick_;
  PressTaker a_;
  PressTaker b_;
};

}  // namespace tiltaim
