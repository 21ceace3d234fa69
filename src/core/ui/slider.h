#pragma once
// A slider: a value kept between a minimum and a maximum, optionally whole numbers only. When
// fill_rect and handle_rect are set, the slider keeps their anchors on its value along its
// direction (the fill stretches from the start to the value, the handle sits on it), so a drawing
// backend only draws rectangles.

#include "core/event.h"
#include "core/handle.h"
#include "core/ui/notify.h"
#include "core/ui/rect_transform.h"
#include "core/ui/selectable.h"

namespace tiltaim {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
enum class SliderValues { Continuous, WholeNumbers };

class Slider : public Selectable {
  TILTAIM_COMPONENT(Slider)
 public:
  // Raised with the new value whenever the value changes, including when a new range or the
  // whole-numbers setting moves it.
  Event<float> on_value_changed;
  // (A slider that is not interactable ignores dragging; code can still set it.)
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fill_rect;    // optional; anchored from the start of the range to the value
  Ref<RectTransform> handle_rect;  // optional; anchored on the value

  float value() const { return value_; }
  // Rounds (with WholeNumbers, halves away from zero) and clamps into the range. NaN is ignored.
  void set_value(float value) { set(value, Notify::Yes); }
  void set_value_without_notify(float value) { set(value, Notify::No); }

  // Where the value lies in the range: 0 at the minimum, 1 at the maximum; 0 for an empty range.
  float normalized_value() const;
  void set_normalized_value(float fraction);

  float min_value() const { return min_; }
  float max_value() const { return max_; }
  // A minimum above the maximum is read as the range between the two numbers.
  void set_range(float min_value, float max_value);
  SliderValues values() const { return values_; }
  void set_values(SliderValues values);

  // A pointer that goes down on the slider sets the value where it is along the slide area
  // (the rectangle the handle's anchors, else the fill's, live in; else the slider's own) and
  // drags it from there.
  bool takes_drag() const override { return true; }
  bool drags_at_once() const override { return true; }
  void on_pointer_down(const PointerEventData& event) override;
  void on_drag(const PointerEventData& event) override;

 protected:
  void on_wake() override;
  // Keeps the fill and handle right when they are assigned after the value.
  void on_late_update() override;

 private:
  void set(float value, Notify notify);
  // The ends of the range, whichever order min_ and max_ are in.
  float low() const;
  float high() const;
  float constrain(float value) const;
  void update_visuals();
  void set_from_pointer(const PointerEventData& event);

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
  SliderValues values_ = SliderValues::Continuous;
};

}  // namespace tiltaim
