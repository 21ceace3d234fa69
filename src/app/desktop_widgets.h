#pragma once
// Small builders for the desktop role's screens, in the theme's look: rounded cards, rows placed
// from the top of a card, labels, push buttons with a caption and modal dialogs over a dimmed
// canvas. Sizes are canvas pixels of the desktop's reference canvas (theme::kDesktop, 1920 x
// 1080).

#include <functional>
#include <string_view>

#include "core/colour.h"
#include "core/handle.h"
#include "core/ui/alignment.h"
#include "core/ui/theme.h"
#include "core/vector.h"

namespace tiltaim {

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;

namespace desktop_ui {

inline constexpr const theme::RoleTheme& kLook = theme::kDesktop;

// A RectTransform between two anchors of the parent, grown by `size_delta_px`.
RectTransform& place(GameObject& object, Vec2 anchor_min, Vec2 anchor_max, Vec2 size_delta_px = {});
// A child spanning the parent's width less the theme's padding on each side, `height_px` high,
// its top edge `top_px` below the parent's top edge.
GameObject& add_row(GameObject& parent, std::string_view name, float top_px, float height_px);
// A rounded background of `colour` on `object` (cards and buttons keep their corners at any size).
Image& add_rounded(GameObject& object, Colour colour);
// A child between two anchors of the parent with a rounded background.
GameObject& add_card(GameObject& parent, std::string_view name, Vec2 anchor_min, Vec2 anchor_max,
                     Colour colour = theme::kPanel);
// A text on `object` itself.
Text& add_text(GameObject& object, std::string_view text, float font_size_px,
               Alignment alignment = Alignment::MiddleLeft, Colour colour = theme::kText);

// What a push button looks like and where it sits.
struct ButtonLayout {
  std::string_view name{};
  std::string_view caption{};  // empty: no caption (a picture child shows instead)
  Vec2 anchor{0.5f, 0.5f};     // where it is pinned, fractions of the parent
  Vec2 offset_px{};            // from that point to the button's centre
  Vec2 size_px{320.0f, kLook.touch_target_px};
  Colour colour = theme::kPanelRaised;
};
// A child of `parent`: a rounded background that is the button, the caption on top of it.
// `on_click` runs on every accepted click while `owner` lives.
Button& add_button(GameObject& parent, const ButtonLayout& layout, const Trackable& owner,
                   std::function<void()> on_click);
// A hidden modal: a dimmed layer over the whole canvas (it takes every pointer outside the
// dialog) with a dialog card of `size_px` in the middle. Returns the layer; the card is its
// child "Card".
GameObject& add_modal(GameObject& canvas, std::string_view name, Vec2 size_px);

}  // namespace desktop_ui
}  // namespace tiltaim
