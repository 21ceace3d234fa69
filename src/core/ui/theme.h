#pragma once
// The one look of the program, for every screen of both roles: dark, high contrast, text that
// reads at phone size, touch targets a finger can hit. Screens take their colours, font sizes
// and spacing from here instead of choosing their own.
//
// Sizes are canvas pixels of the role's reference canvas (phone: 1080 x 1920 portrait; desktop:
// 1920 x 1080 landscape), which the canvas scaler fits to the window.

#include "core/build_role.h"
#include "core/colour.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/colour_block.h"

namespace tiltaim::theme {

// --- colours: kText has a contrast ratio of at least 7:1 on the backgrounds (kBackground,
// kPanel, kPanelRaised) and 4.5:1 on the action colours (kAccent, kPositive, kDanger);
// kTextMuted at least 4.5:1 on the backgrounds; kBackground at least 7:1 on kWarning ---
inline constexpr Colour kBackground{0.067f, 0.075f, 0.094f, 1.0f};   // behind everything
inline constexpr Colour kPanel{0.125f, 0.137f, 0.165f, 1.0f};        // cards, lists, bars
inline constexpr Colour kPanelRaised{0.188f, 0.200f, 0.235f, 1.0f};  // entries, plain buttons
inline constexpr Colour kOutline{0.353f, 0.373f, 0.431f, 1.0f};      // separators, slider tracks
inline constexpr Colour kOverlay{0.0f, 0.0f, 0.0f, 0.75f};           // behind a modal panel
inline constexpr Colour kText{0.965f, 0.965f, 0.973f, 1.0f};
inline constexpr Colour kTextMuted{0.725f, 0.745f, 0.788f, 1.0f};  // hints, secondary lines
inline constexpr Colour kAccent{0.075f, 0.404f, 0.808f, 1.0f};     // the main action of a screen
inline constexpr Colour kPositive{0.067f, 0.475f, 0.251f, 1.0f};   // connected, on, confirm
inline constexpr Colour kWarning{0.980f, 0.749f, 0.200f, 1.0f};    // with kBackground text on it
inline constexpr Colour kDanger{0.725f, 0.165f, 0.153f, 1.0f};     // quit, disconnect, erase
// Around the control the keyboard's focus is on: kWarning, which stands out on every colour above.
inline constexpr Colour kFocusRing = kWarning;

// The tints of buttons, toggles and sliders (multiplied into their graphic's colour): brighter
// under a mouse pointer, darker while held, grey and half transparent when not interactable.
inline constexpr ColourBlock kWidgetTints{{1.0f, 1.0f, 1.0f, 1.0f},
                                          {1.25f, 1.25f, 1.25f, 1.0f},
                                          {0.7f, 0.7f, 0.7f, 1.0f},
                                          {0.6f, 0.6f, 0.6f, 0.5f}};

// The smallest side of anything a finger presses: 48 pixels at 160 dots per inch.
inline constexpr float kTouchTargetAt160DpiPx = 48.0f;

// The same minimum in canvas pixels for a window of that density and canvas scale.
constexpr float touch_target_canvas_px(float dpi_scale, float canvas_pixel_scale) {
  return canvas_pixel_scale > 0.0f ? kTouchTargetAt160DpiPx * dpi_scale / canvas_pixel_scale
                                   : kTouchTargetAt160DpiPx;
}

struct RoleTheme {
  CanvasScaling canvas;   // the reference canvas and how it fits the window
  float font_title_px;    // a screen's title
  float font_heading_px;  // a panel's heading, a main button's label
  float font_body_px;     // running text, list entries, labels
  float font_small_px;    // hints, version; never smaller than this
  // Minimum side of a touch target, canvas pixels. Phone: 48 px at 160 dpi on the densest
  // common phones (1080 px wide at 440 dpi, drawn 1:1); on any lower density it is larger than
  // the minimum. Desktop: what a pointer steered by a phone hits comfortably.
  float touch_target_px;
  float spacing_px;  // between neighbours in a list or a row
  float padding_px;  // inside panels and buttons, from the edge to the content
};

inline constexpr RoleTheme kPhone{
    {{1080.0f, 1920.0f}, ScaleMatch::Expand}, 72.0f, 56.0f, 44.0f, 34.0f, 132.0f, 24.0f, 32.0f};
inline constexpr RoleTheme kDesktop{
    {{1920.0f, 1080.0f}, ScaleMatch::Expand}, 60.0f, 44.0f, 32.0f, 26.0f, 64.0f, 16.0f, 24.0f};

constexpr const RoleTheme& of(BuildRole role) {
  return role == BuildRole::Phone ? kPhone : kDesktop;
}

}  // namespace tiltaim::theme
