// A button raises its click only while interactable, active and enabled.
#include "core/ui/button.h"

#include <functional>

#include "ui_fixture.h"

namespace tiltaim {
namespace {

// Counts how often on_click reaches a subscribed handler when click is called in code. A table
// switches off one condition at a time, and a second test ends the life of the handler's owner
// between two clicks.
class ButtonTest : public UiFixture {};

TEST_F(ButtonTest, ClickIsRaisedOnlyWhenTheButtonCanRespond) {
  struct Case {
    const char* what;
    std::function<void(Button&)> setup;
    int expected_clicks;
  };
  const Case cases[] = {
      {"ready", [](Button&) {}, 1},
      {"not interactable", [](Button& b) { b.interactable = false; }, 0},
      {"component disabled", [](Button& b) { b.set_enabled(false); }, 0},
      {"object inactive", [](Button& b) { b.game_object().set_active(false); }, 0},
      {"parent inactive", [](Button& b) { b.game_object().parent()->set_active(false); }, 0},
      {"interactable again",
       [](Button& b) {
         b.interactable = false;
         b.interactable = true;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own panel, so switching off the parent in one case cannot reach the
    // buttons of the others.
    GameObject& panel = canvas_object.create_child("Panel");
    Button& button = panel.create_child("Button").add_component<Button>();
    int clicks = 0;
    button.on_click.subscribe([&] { ++clicks; });
    c.setup(button);
    button.click();
    EXPECT_EQ(clicks, c.expected_clicks);
  }
}

TEST_F(ButtonTest, HandlersBoundToADestroyedOwnerAreDropped) {
  Button& button = canvas_object.create_child("Button").add_component<Button>();
  GameObject& screen = canvas_object.create_child("Screen");
  auto& owner = screen.add_component<Canvas>();
  int clicks = 0;
  button.on_click.subscribe(owner, [&] { ++clicks; });
  button.click();
  runtime.destroy(screen);
  // A frame runs after the destroy; the second click must then find no handler, so the total stays
  // at 1.
  runtime.step(0.016f);
  button.click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tiltaim
