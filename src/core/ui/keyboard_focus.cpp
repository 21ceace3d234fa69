/*
 * Turns Tab, Return and Space into focus moves and clicks. A frame that has a key or a focus to
 * deal with collects the pressable controls by walking the canvases, then keeps those a pointer
 * hit at their middle would reach. A focus missing from that list is dropped before the keys are
 * acted on. The focus lives in two places, the runtime's State and the control's own
 * keyboard_focus flag, and both must change together.
 */
#include "core/ui/keyboard_focus.h"

#include <algorithm>

#include "core/game_object.h"
#include "core/input.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/pointer_dispatcher.h"
#include "core/ui/toggle.h"
#include "core/ui/widget_walk.h"

namespace tiltaim {
namespace {

// Takes the first enabled, interactable button or toggle in component order, so an object adds at
// most one stop for Tab.
Selectable* pressable(GameObject& object) {
  for (const auto& component : object.components()) {
    if (!component->enabled()) continue;
    if (auto* button = dynamic_cast<Button*>(component.get()); button && button->interactable)
      return button;
    if (auto* toggle = dynamic_cast<Toggle*>(component.get()); toggle && toggle->interactable)
      return toggle;
  }
  return nullptr;
}

class Collect final : public WidgetVisitor {
 public:
  explicit Collect(std::vector<Selectable*>& out) : out_(out) {}
  void visit(GameObject& object, const WindowRect*) override {
    if (Selectable* s = pressable(object)) out_.push_back(s);
  }

 private:
  std::vector<Selectable*>& out_;
};

// The object counts as within itself; a null object, as from a hit on nothing, gives false.
bool is_within(const GameObject* object, const GameObject& ancestor) {
  for (; object; object = object->parent())
    if (object == &ancestor) return true;
  return false;
}

}  // namespace

KeyboardFocus::State& KeyboardFocus::state(Runtime& runtime) {
  return runtime.state<State>();
}

bool KeyboardFocus::is_reachable(const Selectable& control, const PointerDispatcher& pointers) {
  const GameObject& object = control.game_object();
  const std::optional<WidgetRect> rect = widget_rect(object);
  if (!rect || rect->screen.size.x <= 0.0f || rect->screen.size.y <= 0.0f) return false;
  const Canvas* canvas = nullptr;
  for (const GameObject* o = &object; o && !canvas; o = o->parent())
    canvas = o->get_component<Canvas>();
  if (!canvas) return false;
  // The middle is in canvas units, while hit takes window pixels: min (100, 40) and size (200, 60)
  // give (200, 70), which is then converted.
  const Vec2 middle = rect->screen.min + rect->screen.size * 0.5f;
  // The topmost object there may be a child, such as a label that takes the pointer, so a hit
  // below the control also counts.
  return is_within(pointers.hit(CanvasTransform::of(*canvas).to_window(middle)).object, object);
}

std::vector<Selectable*> KeyboardFocus::reachable(const Runtime& runtime,
                                                  const PointerDispatcher& pointers) {
  std::vector<Selectable*> all;
  Collect collect(all);
  for (const CanvasEntry& entry : canvases_in_paint_order(runtime)) walk_canvas(entry, collect);
  std::erase_if(all, [&](const Selectable* s) { return !is_reachable(*s, pointers); });
  return all;
}

void KeyboardFocus::press(Selectable& control) {
  if (auto* button = dynamic_cast<Button*>(&control)) button->click();
  if (auto* toggle = dynamic_cast<Toggle*>(&control)) toggle->click();
}

bool KeyboardFocus::handle(Runtime& runtime, const Input& input,
                           const PointerDispatcher& pointers) {
  Ref<Selectable>& focused = state(runtime).focused;
  const bool tab = input.key_down(Key::Tab);
  const bool press_key = input.key_down(Key::Return) || input.key_down(Key::Space);
  // With a focus set the list is rebuilt even without a key, so a control that gets covered loses
  // its ring at once.
  if (!tab && !press_key && !focused) return false;
  const std::vector<Selectable*> controls = reachable(runtime, pointers);
  const auto at = std::find(controls.begin(), controls.end(), focused.get());
  const auto focus_on = [&focused](Selectable* control) {
    if (Selectable* old = focused.get()) old->keyboard_focus = false;
    focused = Ref<Selectable>(control);
    if (control) control->keyboard_focus = true;
  };
  // Runs before the keys are read: from here on a set focus means `at` points into the list, and
  // Return cannot press a control that just became unreachable.
  if (at == controls.end()) focus_on(nullptr);
  if (tab) {
    if (controls.empty()) return false;
    const bool back = input.key_held(Key::Shift);
    const auto n = static_cast<std::ptrdiff_t>(controls.size());
    std::ptrdiff_t next = back ? n - 1 : 0;
    // Stepping back adds n - 1 because a negative remainder would stay negative: with n = 3, back
    // from 0 is (0 + 2) % 3 = 2, and forward from 2 is (2 + 1) % 3 = 0.
    if (focused) next = ((at - controls.begin()) + (back ? n - 1 : 1)) % n;
    focus_on(controls[static_cast<size_t>(next)]);
    log_info("keyboard focus: " + focused->game_object().name());
    return true;
  }
  if (press_key && focused) {
    press(*focused);
    return true;
  }
  return false;
}

}  // namespace tiltaim
