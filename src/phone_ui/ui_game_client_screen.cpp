/*
 * Runs the phone's carousel: one child of OptionMenu is shown at a time, an indicator strip marks
 * which, and the arcade controls are passed to the screen in use. build fills ScreenList and
 * SliderList in the same order, so one index serves both, and withdraw must erase from both. Page
 * changes end in CurrentScreen, which wraps the index, shows the screen and refreshes the
 * indicators. Presses go to the current page, or to NoMenu while the menu is hidden, and the
 * receiver is remembered for the release.
 */
#include "phone_ui/ui_game_client_screen.h"

#include <cassert>

#include "core/game_object.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/ui/image.h"
#include "core/ui/rect_transform.h"
#include "link/client_cursor.h"
#include "phone_ui/fire_trigger.h"

namespace tiltaim {
namespace {

UIGameClientScreen::IndicatorLook look_of(const GameObject& indicator) {
  const Image* image = indicator.get_component<Image>();
  if (!image) return {};
  return {image->picture, image->colour};
}

}  // namespace

void UIGameClientScreen::on_wake() {
  Singleton<UIGameClientScreen>::on_wake();
  if (game_object().destroy_requested()) return;  // a second carousel: it goes away
  build();
}

void UIGameClientScreen::build() {
  GameObject* strip = Sliders.get();
  Vec2 indicator_size{40.0f, 40.0f};
  // The strip's first two children are templates: the first gives the look of the selected
  // indicator, the second the other look and the size. They must be read before the loop below
  // destroys them. With fewer than two children the preset looks and 40 by 40 stay.
  if (strip && strip->child_count() >= 2) {
    selectionOn = look_of(strip->child(0));
    selectionOff = look_of(strip->child(1));
    if (const auto* rect = strip->child(1).get_component<RectTransform>())
      indicator_size = rect->size();
  }
  if (strip)
    for (size_t i = 0; i < strip->child_count(); ++i) {
      // Deferred to the end of the frame: hidden now, so the templates never show.
      strip->child(i).set_active(false);
      game_object().runtime().destroy(strip->child(i));
    }

  if (GameObject* menu = OptionMenu.get())
    for (size_t i = 0; i < menu->child_count(); ++i) {
      ScreenList.push_back(Ref<GameObject>(&menu->child(i)));
      // Without a strip the screens are still listed and SliderList stays empty, which is why
      // withdraw checks its size separately.
      if (!strip) continue;
      GameObject& indicator = strip->create_child("Slider" + std::to_string(i));
      indicator.add_component<RectTransform>().size_delta = indicator_size;
      auto& image = indicator.add_component<Image>();
      image.preserve_aspect = true;
      SliderList.push_back(Ref<Image>(&image));
    }

  // Each screen wakes here for the first time, with the lists complete, and may withdraw itself
  // at once: the walk goes over a copy, so a removal does not make it skip the next screen.
  const std::vector<Ref<GameObject>> screens = ScreenList;
  for (const Ref<GameObject>& screen : screens)
    if (GameObject* s = screen.get()) s->set_active(true);
  // The loop leaves the remaining screens active together; this call hides them and shows the
  // first.
  CurrentScreen(0);
}

// Takes any index and wraps it. With 5 screens, 5 gives 0, and -1 gives (-1 + 5) % 5 = 4. An empty
// list leaves _currentScreen as it was, so code that indexes with it checks the bounds first.
void UIGameClientScreen::CurrentScreen(int v) {
  const int count = static_cast<int>(ScreenList.size());
  if (count == 0) return;
  // A negative index counts from the end instead of indexing before the list.
  _currentScreen = ((v % count) + count) % count;
  // Every screen is hidden first, the current one included, so choosing the same page again
  // switches it off and on.
  for (const Ref<GameObject>& screen : ScreenList)
    if (GameObject* s = screen.get()) s->set_active(false);
  if (GameObject* shown = ScreenList[static_cast<size_t>(_currentScreen)].get())
    shown->set_active(true);
  refresh_indicators();
}

void UIGameClientScreen::refresh_indicators() {
  const bool menu = option_menu_shown();
  for (size_t i = 0; i < SliderList.size(); ++i) {
    Image* image = SliderList[i].get();
    if (!image) continue;
    // While the menu is hidden no indicator gets the selected look.
    const IndicatorLook& look =
        menu && static_cast<int>(i) == _currentScreen ? selectionOn : selectionOff;
    image->picture = look.picture;
    image->colour = look.colour;
  }
}

int UIGameClientScreen::index_of(const GameObject& screen) const {
  for (size_t i = 0; i < ScreenList.size(); ++i)
    if (ScreenList[i].get() == &screen) return static_cast<int>(i);
  return -1;
}

void UIGameClientScreen::SetScreen(GameObject& NewScreen) {
  if (ScreenList.empty()) return;
  const int index = index_of(NewScreen);
  // An unknown screen stops a build with assertions on; otherwise it is logged and the current
  // page stays.
  if (index < 0) {
    assert(false && "SetScreen takes one of the carousel's screens (a child of OptionMenu)");
    log_error("UIGameClientScreen.SetScreen: " + NewScreen.name() +
              " is not one of the carousel's screens");
    return;
  }
  CurrentScreen(index);
}

void UIGameClientScreen::RemoveScreen(GameObject& NewScreen) {
  const int index = index_of(NewScreen);
  if (index < 0) return;
  withdraw(index);
  // The same index is applied to the shortened list. If the last of 4 screens is showing and goes,
  // index 3 wraps to 0; if the first of them is showing and goes, the one after it takes its
  // place.
  CurrentScreen(_currentScreen);
}

void UIGameClientScreen::withdraw(int index) {
  Runtime& runtime = game_object().runtime();
  const auto at = static_cast<size_t>(index);
  if (GameObject* screen = ScreenList[at].get()) {
    // Hidden at once; the object itself goes at the end of the frame.
    screen->set_active(false);
    runtime.destroy(*screen);
  }
  ScreenList.erase(ScreenList.begin() + index);
  if (at < SliderList.size()) {
    if (Image* indicator = SliderList[at].get()) {
      indicator->game_object().set_active(false);
      runtime.destroy(indicator->game_object());
    }
    SliderList.erase(SliderList.begin() + index);
  }
}

bool UIGameClientScreen::option_menu_shown() const {
  // In the hierarchy: the menu toggle may show and hide a container around it.
  const GameObject* menu = OptionMenu.get();
  return menu && menu->active_in_hierarchy();
}

// Returns the component rather than the interface, because PressTaker holds a Ref<Component>;
// callers cast it again. If several components implement I_StickArcade, the first in the object's
// order is taken.
Component* UIGameClientScreen::arcade_component(GameObject* screen) {
  if (!screen) return nullptr;
  for (const auto& c : screen->components())
    if (dynamic_cast<I_StickArcade*>(c.get())) return c.get();
  return nullptr;
}

Component* UIGameClientScreen::current_interaction_component() const {
  if (!option_menu_shown()) return arcade_component(NoMenu.get());
  if (_currentScreen >= static_cast<int>(ScreenList.size())) return nullptr;
  return arcade_component(ScreenList[static_cast<size_t>(_currentScreen)].get());
}

I_StickArcade* UIGameClientScreen::GetCurrentInteractionScreen() const {
  return dynamic_cast<I_StickArcade*>(current_interaction_component());
}

void UIGameClientScreen::press(PressTaker& taker, void (I_StickArcade::*operation)()) {
  Component* screen = current_interaction_component();
  // Remembered before the operation runs, since the press itself may turn the page or hide the
  // menu. The release then still reaches the screen that took the press.
  taker.screen = Ref<Component>(screen);
  if (auto* arcade = dynamic_cast<I_StickArcade*>(screen)) (arcade->*operation)();
}

void UIGameClientScreen::release(PressTaker& taker, void (I_StickArcade::*operation)()) {
  Component* screen = taker.screen.get();
  // Cleared before the call, so a second release without a new press finds no receiver.
  taker.screen.reset();
  if (auto* arcade = dynamic_cast<I_StickArcade*>(screen)) (arcade->*operation)();
}

// Not a plain query: a refusal also triggers "Blink" on the current screen. Call it only when a
// page turn is really being asked for.
bool UIGameClientScreen::may_turn_pages() {
  const ClientCursor* local = ClientCursor::InstanceLocal();
  if (local && local->GyroCalibrated) return true;
  if (_currentScreen < static_cast<int>(ScreenList.size()))
    if (GameObject* screen = ScreenList[static_cast<size_t>(_currentScreen)].get())
      fire_trigger(screen->get_component<Animator>(), "Blink");
  return false;
}

void UIGameClientScreen::ButtonStickPress() {
  if (!ClientCursor::InstanceLocal()) return;
  if (may_turn_pages()) {
    if (option_menu_shown())
      CurrentScreen(_currentScreen + 1);
    else
      fire_trigger(blinkMenu.get(), "Blink");
  }
  // Comes after the page turn, so the newly shown screen gets the press. An uncalibrated phone
  // turns no page, but its current screen is still pressed.
  press(stick_, &I_StickArcade::ButtonStickPress);
}

void UIGameClientScreen::Swipe(int pages) {
  // These checks come before may_turn_pages so that a swipe with nothing to turn does not make a
  // screen blink.
  if (!option_menu_shown() || ScreenList.empty() || pages == 0) return;
  if (!may_turn_pages()) return;
  CurrentScreen(_currentScreen + pages);
}

void UIGameClientScreen::ButtonStickRelease() {
  release(stick_, &I_StickArcade::ButtonStickRelease);
}
void UIGameClientScreen::ButtonAPress() {
  press(a_, &I_StickArcade::ButtonAPress);
}
void UIGameClientScreen::ButtonARelease() {
  release(a_, &I_StickArcade::ButtonARelease);
}
void UIGameClientScreen::ButtonBPress() {
  press(b_, &I_StickArcade::ButtonBPress);
}
void UIGameClientScreen::ButtonBRelease() {
  release(b_, &I_StickArcade::ButtonBRelease);
}

}  // namespace tiltaim
