#pragma once
// Small builders for the phone role's screens, in the theme's look (core/ui/theme.h), beside
// the role-neutral ones of desktop_widgets.h (place, add_rounded, add_text): stretched and pinned
// rectangles, rows, labels, push buttons, on/off choices, a slider and the
// held controls (a press and a release, like the arcade buttons). Sizes are canvas pixels of the
// phone's 1080 x 1920 reference canvas; every touch target is at least the theme's minimum.

#include <functional>
#include <memory>
#include <string_view>

#include "core/colour.h"
#include "core/handle.h"
#include "core/ui/alignment.h"
#include "core/ui/theme.h"
#include "core/vector.h"

namespace tiltaim {

class AnimatorController;
class Button;
class GameObject;
class Image;
class PointerEvents;
class RectTransform;
class Slider;
class Text;
class Toggle;

namespace phone_widgets {

inline constexpr const theme::RoleTheme& kLook = theme::kPhone;

// Stretched over the parent, less the insets (pixels from each edge).
RectTransform& fill(GameObject& object, float left_px = 0.0f, float right_px = 0.0f,
                    float top_px = 0.0f, float bottom_px = 0.0f);
// Pinned at `anchor` (fractions of the parent), its pivot `offset_px` away, `size_px` big.
RectTransform& pin(GameObject& object, Vec2 anchor, Vec2 offset_px, Vec2 size_px,
                   Vec2 pivot = {0.5f, 0.5f});
// A child `height_px` high whose top edge lies `top_px` below the parent's top edge, across the
// parent's width less `side_px` on each side.
GameObject& add_row(GameObject& parent, std::string_view name, float top_px, float height_px,
                    float side_px = 0.0f);
// A child filling `parent` with a text.
Text& add_label(GameObject& parent, std::string_view name, std::string_view text, float font_px,
                Alignment alignment = Alignment::MiddleCentre, Colour colour = theme::kText);

struct Spot {
  Vec2 anchor{0.5f, 0.5f};  // fractions of the parent
  Vec2 offset_px{};         // from the anchor to the centre
  Vec2 size_px{kLook.touch_target_px * 3.0f, kLook.touch_target_px};
};

// A rounded push button with a caption; `on_click` runs while `owner` lives.
Button& add_button(GameObject& parent, std::string_view name, std::string_view caption,
                   const Spot& spot, Colour colour, const Trackable& owner,
                   std::function<void()> on_click);
// Makes `object` a rounded on/off choice with a caption, `size_px` big: its check mark is an
// accent panel behind the caption.
Toggle& make_choice(GameObject& object, std::string_view caption, Vec2 size_px);
// The same on a new child of `parent`.
Toggle& add_choice(GameObject& parent, std::string_view name, std::string_view caption,
                   Vec2 size_px);
// A horizontal slider from 0 to 1: a thick track that fills up to the value.
Slider& add_slider(GameObject& parent, std::string_view name, const Spot& spot);
// A round control that reports its press and its release (PointerEvents), tinted like a button.
PointerEvents& add_held_control(GameObject& parent, std::string_view name, std::string_view caption,
                                const Spot& spot, Colour colour);

// Animations with one state besides "Idle": `trigger` makes the widget pop once (its scale to
// `peak` and back over 0.24 s), from any state, then it is idle again.
std::shared_ptr<const AnimatorController> pop_controller(const char* trigger, float peak);

}  // namespace phone_widgets
}  // namespace tiltaim
