// The theme's contrast promises (WCAG relative luminance) and its touch-target rule.
#include "core/ui/theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tiltaim {
namespace {

float luminance(Colour c) {
  auto channel = [](float v) {
    return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

float contrast(Colour a, Colour b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST(Theme, TextKeepsItsContrastOnEveryBackground) {
  struct Case {
    const char* what;
    Colour text, background;
    float at_least;
  };
  using namespace theme;
  const Case cases[] = {
      {"text on background", kText, kBackground, 7.0f},
      {"text on panel", kText, kPanel, 7.0f},
      {"text on raised panel", kText, kPanelRaised, 7.0f},
      {"text on accent", kText, kAccent, 4.5f},
      {"text on positive", kText, kPositive, 4.5f},
      {"text on danger", kText, kDanger, 4.5f},
      {"muted text on background", kTextMuted, kBackground, 4.5f},
      {"muted text on raised panel", kTextMuted, kPanelRaised, 4.5f},
      {"dark text on warning", kBackground, kWarning, 7.0f},
  };
  for (const Case& c : cases) EXPECT_GE(contrast(c.text, c.background), c.at_least) << c.what;
}

TEST(Theme, TouchTargetsAreAtLeast48PixelsAt160Dpi) {
  // A 540-pixel-wide phone window on a 96 dpi monitor shows the 1080-wide canvas at half size.
  EXPECT_FLOAT_EQ(theme::touch_target_canvas_px(96.0f / 160.0f, 0.5f), 57.6f);
  // The densest common phone, 1080 pixels wide at 440 dpi, drawn 1:1.
  EXPECT_LE(theme::touch_target_canvas_px(440.0f / 160.0f, 1.0f), theme::kPhone.touch_target_px);
  EXPECT_LE(theme::touch_target_canvas_px(96.0f / 160.0f, 0.5f), theme::kPhone.touch_target_px);
  // A desktop window of 1280 x 720 at 96 dpi shows the 1920 x 1080 canvas at two thirds.
  EXPECT_LE(theme::touch_target_canvas_px(96.0f / 160.0f, 2.0f / 3.0f),
            theme::kDesktop.touch_target_px);
}

}  // namespace
}  // namespace tiltaim
