#pragma once
// Small builders for the desktop role's screens: rows placed from the top of a panel, labels,
// push buttons with a caption and modal dialogs over a dimmed canvas. Sizes are pixels of the
// desktop's 1280x720 reference canvas.

#include <functional>
#include <string_view>

#include "core/colour.h"
#include "core/handle.h"
#include "core/ui/alignment.h"
#include "core/vector.h"

namespace tiltaim {

class Button;
class GameObject;
class RectTransform;
class Text;

namespace desktop_ui {

// The desktop's colours and type sizes (pixels).
inline constexpr Colour kBarColour{0.07f, 0.08f, 0.10f, 1.0f};
inline constexpr Colour kCardColour{0.12f, 0.13f, 0.16f, 1.0f};
inline constexpr Colour kDimColour{0.0f, 0.0f, 0.0f, 0.75f};
inline constexpr Colour kTextColour{0.96f, 0.96f, 0.96f, 1.0f};
inline constexpr Colour kMutedTextColour{0.72f, 0.75f, 0.80f, 1.0f};
inline constexpr Colour kPrimaryColour{0.10f, 0.45f, 0.90f, 1.0f};
inline constexpr Colour kSecondaryColour{0.25f, 0.27f, 0.32f, 1.0f};
inline constexpr Colour kDangerColour{0.72f, 0.20f, 0.20f, 1.0f};
inline constexpr float kTitlePx = 34.0f;
inline constexpr float kBodyPx = 24.0f;

// A RectTransform between two anchors of the parent, grown by `size_delta_px`.
RectTransform& place(GameObject& object, Vec2 anchor_min, Vec2 anchor_max, Vec2 size_delta_px = {});
// A child spanning the parent's width less `inset_px` on each side, `height_px` high, its top
// edge `top_px` below the parent's top edge.
GameObject& add_row(GameObject& parent, std::string_view name, float top_px, float height_px,
                    float inset_px = 24.0f);
// A child filling the parent, with a plain coloured background.
GameObject& add_panel(GameObject& parent, std::string_view name, Colour colour);
// A text on `object` itself.
Text& add_text(GameObject& object, std::string_view text, float font_size_px,
               Alignment alignment = Alignment::MiddleLeft, Colour colour = kTextColour);
// What a push button looks like and where it sits.
struct ButtonSpec {
  std::string_view name{};
  std::string_view caption{};   // empty: no caption (a picture child shows instead)
  Vec2 anchor{0.5f, 0.5f};      // where it is pinned, fractions of the parent
  Vec2 offset_px{};             // from that point to the button's centre
  Vec2 size_px{240.0f, 64.0f};  // at least 48 px high, a comfortable pointer target
  Colour colour = kSecondaryColour;
};
// A child of `parent`: a coloured background that is the button, the caption on top of it.
// `on_click` runs on every accepted click while `owner` lives.
Button& add_button(GameObject& parent, const ButtonSpec& spec, const Trackable& owner,
                   std::function<void()> on_click);
// A hidden modal: a dimmed layer over the whole canvas (it takes every touch outside the dialog)
// with a dialog card of `size_px` in the middle. Returns the layer; the card is its child "Card".
GameObject& add_modal(GameObject& canvas, std::string_view name, Vec2 size_px);

}  // namespace desktop_ui
}  // namespace tiltaim
