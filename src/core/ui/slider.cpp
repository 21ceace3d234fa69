/*
 * Each new value goes through set, which constrains it, stops if nothing changed, moves the fill
 * and handle anchors and then raises on_value_changed if asked. Pointer input is turned into a
 * fraction of the slide area, while a new range or values setting reapplies the current value;
 * both end in set_value. The late update places the anchors again even when the value stood still.
 */
#include "core/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "core/game_object.h"

namespace tiltaim {

float Slider::low() const {
  return std::min(min_, max_);
}

float Slider::high() const {
  return std::max(min_, max_);
}

// With WholeNumbers and a range of 0 to 2.5, 2.6 rounds to 3 and is clamped to 2.5, so an end of
// the range can be a fraction.
float Slider::constrain(float value) const {
  if (values_ == SliderValues::WholeNumbers) value = std::round(value);
  // Clamped after rounding, so the value never leaves the range even when its ends are not
  // whole numbers.
  return std::clamp(value, low(), high());
}

void Slider::set(float value, Notify notify) {
  // NaN would pass through the clamp and, being unequal even to itself, count as a change on every
  // call.
  if (std::isnan(value)) return;
  const float v = constrain(value);
  if (v == value_) return;
  value_ = v;
  update_visuals();
  if (notify == Notify::Yes) on_value_changed.raise(value_);
}

float Slider::normalized_value() const {
  const float lo = low();
  const float hi = high();
  return hi > lo ? (value_ - lo) / (hi - lo) : 0.0f;
}

void Slider::set_normalized_value(float fraction) {
  if (std::isnan(fraction)) return;
  const float lo = low();
  const float hi = high();
  set_value(lo + (hi - lo) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::set_range(float min_value, float max_value) {
  if (std::isnan(min_value) || std::isnan(max_value)) return;
  min_ = min_value;
  max_ = max_value;
  set_value(value_);
  // Needed although set_value may do it: a value of 5 survives a change from 0..10 to 0..20 and
  // returns early, yet its fraction drops from 0.5 to 0.25.
  update_visuals();
}

void Slider::set_values(SliderValues values) {
  values_ = values;
  set_value(value_);
}

void Slider::update_visuals() {
  const float f = normalized_value();
  // The axis the slider runs along and whether it runs backwards on it.
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  auto along = [vertical](Vec2& v) -> float& { return vertical ? v.y : v.x; };
  if (RectTransform* fill = fill_rect.get()) {
    // At a fraction of 0.3 a reversed fill spans 0.7 to 1, a forward one 0 to 0.3.
    along(fill->anchor_min) = reversed ? 1.0f - f : 0.0f;
    along(fill->anchor_max) = reversed ? 1.0f : f;
  }
  if (RectTransform* handle = handle_rect.get()) {
    const float at = reversed ? 1.0f - f : f;
    along(handle->anchor_min) = at;
    along(handle->anchor_max) = at;
  }
}

void Slider::on_wake() {
  Selectable::on_wake();
  update_visuals();
}

void Slider::on_late_update() {
  Selectable::on_late_update();
  update_visuals();
}

void Slider::on_pointer_down(const PointerEventData& event) {
  Selectable::on_pointer_down(event);
  set_from_pointer(event);
}

void Slider::on_drag(const PointerEventData& event) {
  set_from_pointer(event);
}

void Slider::set_from_pointer(const PointerEventData& event) {
  if (!interactable || !is_active_and_enabled()) return;
  const RectTransform* moving = handle_rect ? handle_rect.get() : fill_rect.get();
  const GameObject* area_object = moving ? moving->game_object().parent() : nullptr;
  const RectTransform* area = area_object ? area_object->get_component<RectTransform>() : nullptr;
  if (!area) area = game_object().get_component<RectTransform>();
  if (!area) return;
  // The screen rectangle includes local scales, so it matches where the pointer sees the area.
  const Rect r = area->screen_rect();
  const Vec2 p = event.canvas_px();
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const float length = vertical ? r.size.y : r.size.x;
  if (length <= 0.0f) return;
  float f = vertical ? (p.y - r.min.y) / length : (p.x - r.min.x) / length;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
    f = 1.0f - f;
  // RightToLeft with an area from x 100, 200 wide, and the pointer at 150: 0.25 becomes 0.75.
  // Positions past the ends are clamped in the call.
  set_normalized_value(f);
}

}  // namespace tiltaim
