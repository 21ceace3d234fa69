/*
 * Builds the phone's widgets by creating a child object, placing its rectangle and adding
 * components, then returning a reference to the part the caller goes on to wire up. Placement
 * rests on fill and pin, which turn insets or an anchor and offset into the values place expects.
 * Captions all go through add_label, so touches on them reach the control underneath. The pop
 * animation stands apart: it builds shared data for an Animator and touches no object.
 */
#include "app/phone_widgets.h"

#include <string>

#include "app/desktop_widgets.h"
#include "core/game_object.h"
#include "core/ui/animator_controller.h"
#include "core/ui/button.h"
#include "core/ui/image.h"
#include "core/ui/pictures.h"
#include "core/ui/pointer_events.h"
#include "core/ui/rect_transform.h"
#include "core/ui/slider.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"

namespace tiltaim::phone_widgets {

using desktop_ui::add_rounded;
using desktop_ui::place;

RectTransform& fill(GameObject& object, float left_px, float right_px, float top_px,
                    float bottom_px) {
  // The insets shrink the size, and half their difference shifts the centre, with y pointing up.
  // Insets of 640 at the top and 560 at the bottom take 1200 off the height and move the centre by
  // (560 - 640) / 2 = -40, so the top edge ends 600 + 40 = 640 px in.
  RectTransform& rect =
      place(object, {0.0f, 0.0f}, {1.0f, 1.0f}, {-(left_px + right_px), -(top_px + bottom_px)});
  rect.anchored_position = {(left_px - right_px) * 0.5f, (bottom_px - top_px) * 0.5f};
  return rect;
}

RectTransform& pin(GameObject& object, Vec2 anchor, Vec2 offset_px, Vec2 size_px, Vec2 pivot) {
  // Equal anchors make the size absolute, independent of the parent's.
  RectTransform& rect = place(object, anchor, anchor, size_px);
  rect.pivot = pivot;
  rect.anchored_position = offset_px;
  return rect;
}

GameObject& add_row(GameObject& parent, std::string_view name, float top_px, float height_px,
                    float side_px) {
  GameObject& row = parent.create_child(std::string(name));
  // The negative width becomes an inset only once the anchors below span the parent: with a side
  // of 32 it is -64, which leaves 1016 px of a 1080 px parent. The pivot on the top edge makes the
  // offset count down to that edge, not to the centre.
  pin(row, {0.5f, 1.0f}, {0.0f, -top_px}, {-2.0f * side_px, height_px}, {0.5f, 1.0f});
  RectTransform& rect = *row.get_component<RectTransform>();
  rect.anchor_min.x = 0.0f;
  rect.anchor_max.x = 1.0f;
  return row;
}

Text& add_label(GameObject& parent, std::string_view name, std::string_view text, float font_px,
                Alignment alignment, Colour colour) {
  GameObject& object = parent.create_child(std::string(name));
  fill(object);
  Text& label = desktop_ui::add_text(object, text, font_px, alignment, colour);
  // A label never takes a touch from the control it sits on.
  label.raycast_target = false;
  return label;
}

Button& add_button(GameObject& parent, std::string_view name, std::string_view caption,
                   const Spot& spot, Colour colour, const Trackable& owner,
                   std::function<void()> on_click) {
  GameObject& object = parent.create_child(std::string(name));
  pin(object, spot.anchor, spot.offset_px, spot.size_px);
  // The image sits on the button's own object and the text on a child; the server browser fetches
  // both from the returned button by that layout.
  add_rounded(object, colour);
  auto& button = object.add_component<Button>();
  // The handler usually captures a component by reference, so that component should be the owner:
  // the subscription then ends with it.
  button.on_click.subscribe(owner, std::move(on_click));
  add_label(object, "Caption", caption, kLook.font_heading_px);
  return button;
}

Toggle& add_choice(GameObject& parent, std::string_view name, std::string_view caption,
                   Vec2 size_px) {
  return make_choice(parent.create_child(std::string(name)), caption, size_px);
}

Toggle& make_choice(GameObject& object, std::string_view caption, Vec2 size_px) {
  place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, size_px);
  add_rounded(object, theme::kPanelRaised);
  // Made before the caption, which has to lie over it. The 6 px insets leave a rim of the raised
  // panel visible around the mark.
  GameObject& check = object.create_child("Check");
  fill(check, 6.0f, 6.0f, 6.0f, 6.0f);
  Image& mark = add_rounded(check, theme::kAccent);
  mark.raycast_target = false;
  auto& toggle = object.add_component<Toggle>();
  toggle.graphic = Ref<Graphic>(&mark);
  add_label(object, "Caption", caption, kLook.font_body_px);
  return toggle;
}

Slider& add_slider(GameObject& parent, std::string_view name, const Spot& spot) {
  GameObject& object = parent.create_child(std::string(name));
  pin(object, spot.anchor, spot.offset_px, spot.size_px);
  auto& slider = object.add_component<Slider>();
  // A thick bar across the middle that fills up to the value; the whole height takes the finger.
  GameObject& track = object.create_child("Track");
  RectTransform& track_rect = fill(track);
  // Bringing both vertical anchors to the middle turns the height below into an absolute 48 px;
  // with the stretched anchors from fill it would be added to the parent's height.
  track_rect.anchor_min.y = track_rect.anchor_max.y = 0.5f;
  track_rect.size_delta.y = 48.0f;
  add_rounded(track, theme::kOutline);
  GameObject& filled = track.create_child("Fill");
  fill(filled);
  Image& bar = add_rounded(filled, theme::kAccent);
  bar.raycast_target = false;
  slider.fill_rect = Ref<RectTransform>(filled.get_component<RectTransform>());
  slider.target_graphic = Ref<Graphic>(&bar);
  return slider;
}

// Takes no handler or owner, unlike add_button: the caller subscribes to the returned events.
PointerEvents& add_held_control(GameObject& parent, std::string_view name, std::string_view caption,
                                const Spot& spot, Colour colour) {
  GameObject& object = parent.create_child(std::string(name));
  pin(object, spot.anchor, spot.offset_px, spot.size_px);
  auto& disc = object.add_component<Image>();
  disc.picture = pictures::kDisc;
  disc.colour = colour;
  // The button only tints the control while it is held; the press and the release go through
  // the pointer events beside it.
  object.add_component<Button>();
  auto& events = object.add_component<PointerEvents>();
  add_label(object, "Caption", caption, kLook.font_heading_px);
  return events;
}

std::shared_ptr<const AnimatorController> pop_controller(const char* trigger, float peak) {
  auto clip = std::make_shared<AnimationClip>(trigger);
  // The keys are absolute scales, so this suits a widget that rests at scale 1. With a peak of
  // 1.08 it grows to 1.08 at 0.12 s and is back at 1 at 0.24 s, so the return to Idle shows no
  // jump.
  clip->track(".", AnimatedProperty::LocalScale)
      .key(0.0f, Vec3{1.0f, 1.0f, 1.0f})
      .key(0.12f, Vec3{peak, peak, 1.0f})
      .key(0.24f, Vec3{1.0f, 1.0f, 1.0f});
  auto c = std::make_shared<AnimatorController>();
  c->add_state("Idle");
  c->add_state(trigger, clip);
  // The one string names the clip, the state and the trigger, so the Animator has to be fired with
  // exactly this text.
  c->add_any_state_transition(trigger, trigger);
  c->add_exit_transition(trigger, "Idle");
  return c;
}

}  // namespace tiltaim::phone_widgets
