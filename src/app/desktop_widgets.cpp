#include "app/desktop_widgets.h"

#include <string>

#include "core/game_object.h"
#include "core/ui/button.h"
#include "core/ui/image.h"
#include "core/ui/pictures.h"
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

GameObject& add_row(GameObject& parent, std::string_view name, float top_px, float height_px) {
  GameObject& row = parent.create_child(std::string(name));
  RectTransform& rect =
      place(row, {0.0f, 1.0f}, {1.0f, 1.0f}, {-2.0f * kLook.padding_px, height_px});
  rect.pivot = {0.5f, 1.0f};
  rect.anchored_position = {0.0f, -top_px};
  return row;
}

Image& add_rounded(GameObject& object, Colour colour) {
  auto& image = object.add_component<Image>();
  image.colour = colour;
  image.picture = pictures::kRounded;
  const float corner = pictures::kRoundedCornerPx;
  image.slice_border = {corner, corner, corner, corner};
  return image;
}

GameObject& add_card(GameObject& parent, std::string_view name, Vec2 anchor_min, Vec2 anchor_max,
                     Colour colour) {
  GameObject& card = parent.create_child(std::string(name));
  place(card, anchor_min, anchor_max);
  add_rounded(card, colour);
  return card;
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

Button& add_button(GameObject& parent, const ButtonLayout& layout, const Trackable& owner,
                   std::function<void()> on_click) {
  GameObject& object = parent.create_child(std::string(layout.name));
  place(object, layout.anchor, layout.anchor, layout.size_px).anchored_position = layout.offset_px;
  add_rounded(object, layout.colour);
  auto& button = object.add_component<Button>();
  button.on_click.subscribe(owner, std::move(on_click));
  if (!layout.caption.empty()) {
    GameObject& label = object.create_child("Caption");
    place(label, {0.0f, 0.0f}, {1.0f, 1.0f});
    add_text(label, layout.caption, kLook.font_body_px, Alignment::MiddleCentre);
  }
  return button;
}

GameObject& add_modal(GameObject& canvas, std::string_view name, Vec2 size_px) {
  GameObject& layer = canvas.create_child(std::string(name));
  place(layer, {0.0f, 0.0f}, {1.0f, 1.0f});
  layer.add_component<Image>().colour = theme::kOverlay;
  GameObject& card = layer.create_child("Card");
  place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, size_px);
  add_rounded(card, theme::kPanel);
  layer.set_active(false);
  return layer;
}

}  // namespace tiltaim::desktop_ui
