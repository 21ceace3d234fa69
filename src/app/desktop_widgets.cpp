#include "app/desktop_widgets.h"

#include <string>

#include "core/game_object.h"
#include "core/ui/button.h"
#include "core/ui/image.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"

namespace tiltaim::desktop_ui {

RectTransform& place(GameObject& object, Vec2 anchor_min, Vec2 anchor_max, Vec2 size_delta_px) {
  auto& rect = object.add_component<RectTransform>();
  rect.anchor_min = anchor_min;
  rect.anchor_max = anchor_max;
  rect.size_delta = size_delta_px;
  return rect;
}

GameObject& add_row(GameObject& parent, std::string_view name, float top_px, float height_px,
                    float inset_px) {
  GameObject& row = parent.create_child(std::string(name));
  RectTransform& rect = place(row, {0.0f, 1.0f}, {1.0f, 1.0f}, {-2.0f * inset_px, height_px});
  rect.pivot = {0.5f, 1.0f};
  rect.anchored_position = {0.0f, -top_px};
  return row;
}

GameObject& add_panel(GameObject& parent, std::string_view name, Colour colour) {
  GameObject& panel = parent.create_child(std::string(name));
  place(panel, {0.0f, 0.0f}, {1.0f, 1.0f});
  panel.add_component<Image>().colour = colour;
  return panel;
}

Text& add_text(GameObject& object, std::string_view text, float font_size_px, Alignment alignment,
               Colour colour) {
  auto& label = object.add_component<Text>();
  label.text = std::string(text);
  label.font_size_px = font_size_px;
  label.alignment = alignment;
  label.colour = colour;
  return label;
}

Button& add_button(GameObject& parent, const ButtonSpec& spec, const Trackable& owner,
                   std::function<void()> on_click) {
  GameObject& object = parent.create_child(std::string(spec.name));
  place(object, spec.anchor, spec.anchor, spec.size_px).anchored_position = spec.offset_px;
  object.add_component<Image>().colour = spec.colour;
  auto& button = object.add_component<Button>();
  button.on_click.subscribe(owner, std::move(on_click));
  if (!spec.caption.empty()) {
    GameObject& label = object.create_child("Caption");
    place(label, {0.0f, 0.0f}, {1.0f, 1.0f});
    add_text(label, spec.caption, kBodyPx, Alignment::MiddleCentre);
  }
  return button;
}

GameObject& add_modal(GameObject& canvas, std::string_view name, Vec2 size_px) {
  GameObject& layer = add_panel(canvas, name, kDimColour);
  GameObject& card = layer.create_child("Card");
  place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, size_px);
  card.add_component<Image>().colour = kCardColour;
  layer.set_active(false);
  return layer;
}

}  // namespace tiltaim::desktop_ui
