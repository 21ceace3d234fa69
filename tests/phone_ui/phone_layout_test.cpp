// The look of every phone screen at three common phone windows: no text leaving its rectangle,
// no two widgets over each other, nothing outside the window, every control a finger's size
// (the theme's minimum, 48 px at 160 dpi on phones up to 440 dpi) and text no smaller than the
// theme's smallest size.
#include <gtest/gtest.h>

#include "connection/stop_reason_sentence.h"
#include "core/net/client_stop_reason.h"
#include "core/operations.h"
#include "core/ui/pointer_events.h"
#include "core/ui/scroll_rect.h"
#include "core/ui/selectable.h"
#include "core/ui/text.h"
#include "core/ui/widget_walk.h"
#include "pc_ui/layout_check.h"
#include "phone_ui/phone_app_fixture.h"
#include "phone_ui/ui_tutorial_game.h"

namespace tiltaim::test {
namespace {

// Controls smaller than a finger and texts smaller than the theme's smallest, as laid out now.
class FingerCheck final : public WidgetVisitor {
 public:
  std::vector<std::string> problems;

  void visit(GameObject& object, const WindowRect*) override {
    const RectTransform* rect = object.get_component<RectTransform>();
    if (!rect) return;
    const Vec2 size = rect->screen_rect().size;
    for (const auto& c : object.components()) {
      const bool control = (dynamic_cast<const Selectable*>(c.get()) ||
                            dynamic_cast<const PointerEvents*>(c.get())) &&
                           !dynamic_cast<const ScrollRect*>(c.get());
      if (control && (size.x + 0.5f < kMin || size.y + 0.5f < kMin))
        problems.push_back(path_of(object) + ": a control smaller than a finger");
      if (const auto* text = dynamic_cast<const Text*>(c.get());
          text && !text->text.empty() && text->font_size_px < theme::kPhone.font_small_px)
        problems.push_back(path_of(object) + ": text smaller than the theme's smallest");
    }
  }

 private:
  static constexpr float kMin = theme::kPhone.touch_target_px;
};

class PhoneLayout : public PhoneApp, public ::testing::WithParamInterface<Resolution> {
 protected:
  PhoneLayout() { use_window(GetParam()); }

  void expect_clean(const std::string& screen, const std::string& allowed = {}) {
    frame();  // lay out what the last step changed
    auto problems =
        LayoutCheck::problems(runtime(), theme::kPhone.touch_target_px, WideTextMeasurer());
    FingerCheck fingers;
    for (const CanvasEntry& entry : canvases_in_paint_order(runtime())) walk_canvas(entry, fingers);
    problems.insert(problems.end(), fingers.problems.begin(), fingers.problems.end());
    std::string all;
    for (const auto& p : problems)
      if (allowed.empty() || p.find(allowed) == std::string::npos) all += "\n  " + p;
    EXPECT_TRUE(all.empty()) << screen << " at " << GetParam().width_px << "x"
                             << GetParam().height_px << ":" << all;
  }
  void tap(std::string_view name) { run_script("touch down " + at(name) + "\n0.05 touch up\n"); }
};

TEST_P(PhoneLayout, EveryScreenIsCleanWhateverItShows) {
  boot(BuildRole::Phone);
  frames(3);
  expect_clean("the lobby, looking for a computer");
  frames(60);  // discovery listens
  discovery_.hear("192.168.178.120", "living-room-workstation");
  discovery_.hear("10.0.0.2", "Desk");
  frames(3);
  expect_clean("the lobby with two computers");
  // Why the phone is back in the lobby, each reason with the countdown of a try to come where
  // the phone tries again by itself.
  Text& status = component_of<Text>("LobbyStatus");
  for (int r = static_cast<int>(ClientStopReason::ConnectFailed);
       r <= static_cast<int>(ClientStopReason::HandshakeFailed); ++r) {
    const auto reason = static_cast<ClientStopReason>(r);
    status.text =
        stop_reason_sentence(reason) + (is_passing(reason) ? "\nTrying again in 30 s..." : "");
    expect_clean("the lobby saying " + std::string(client_stop_reason_text(reason)));
  }
  status.text.clear();

  ASSERT_NO_FATAL_FAILURE(connect_to_game());
  expect_clean("calibration, tutorial step 0");
  tap("CalibrateButton");
  expect_clean("the game view, tutorial step 1");
  tap("SizeButton");
  expect_clean("monitor settings");
  tap("Done");
  expect_clean("the game view, tutorial step 2");
  tap("MenuToggle");
  expect_clean("calibration again, calibrated");
  for (const char* screen : {"monitor settings", "special action", "review request"}) {
    tap("Stick");
    expect_clean(screen);
  }
  tap("MenuToggle");
  UITutorialGame& tutorial = component_of<UITutorialGame>("Tutorial");
  for (int step : {3, 4, 5, 6}) {
    for (const Ref<GameObject>& panel : tutorial._panels) panel->set_active(false);
    tutorial._panels[static_cast<size_t>(step)]->set_active(true);
    expect_clean("tutorial step " + std::to_string(step));
  }
  tutorial.ButtonLetsPlay();
  expect_clean("the game view after the tutorial");
  // The longest badge, and the paused sign, which lies over the fire ring by design.
  component_of<Text>("DrivingBadge").text = "Another phone drives: tap to take over";
  get("PausedSign").set_active(true);
  expect_clean("the game view, paused, another phone driving", "FireState");
  get("PausedSign").set_active(false);

  ASSERT_TRUE(Operations::instance().call("UIConfirmationDisplay.DisplayText", "1"));
  frames(10);
  // A notice over the screen by design: it takes no touch and only its overlaps are allowed.
  expect_clean("the leave banner", "ConfirmationBanner: overlaps");
}

INSTANTIATE_TEST_SUITE_P(Phones, PhoneLayout,
                         ::testing::Values(Resolution{540, 960}, Resolution{720, 1280},
                                           Resolution{1080, 2400}),
                         window_size_name);

}  // namespace
}  // namespace tiltaim::test
