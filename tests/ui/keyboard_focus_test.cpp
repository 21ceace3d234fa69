// The widgets from the keyboard: Tab and Shift+Tab go round the controls a pointer could press,
// skipping what is hidden, disabled or covered by a dialog; Return and Space press the focused
// one; the focused control is ringed in the draw list.
#include "core/ui/keyboard_focus.h"

#include <string>
#include <vector>

#include "core/input.h"
#include "core/ui/button.h"
#include "core/ui/draw_list.h"
#include "core/ui/image.h"
#include "core/ui/painter.h"
#include "core/ui/pointer_dispatcher.h"
#include "core/ui/theme.h"
#include "core/ui/toggle.h"
#include "ui_fixture.h"

namespace tiltaim {
namespace {

class KeyboardFocusTest : public UiFixture {
 protected:
  KeyboardFocusTest() {
    canvas.size_px = {400.0f, 300.0f};
    for (const char* name : {"A", "B", "C"}) {
      Button& b = button(canvas_object, name, {x_, 10.0f});
      b.on_click.subscribe([this, name] { clicks.push_back(name); });
      x_ += 100.0f;
    }
  }

  Button& button(GameObject& parent, const std::string& name, Vec2 min_px) {
    GameObject& o = widget(parent, name, min_px, {80.0f, 40.0f}).game_object();
    o.add_component<Image>();
    return o.add_component<Button>();
  }

  // One frame in which `keys` go down (Shift, when listed first, is held).
  void frame(std::vector<Key> keys) {
    for (Key k : keys) input.press_key(k);
    input.begin_frame();
    KeyboardFocus::handle(runtime, input, pointers);
    for (Key k : keys) input.release_key(k);
    input.begin_frame();
  }
  std::string focused() {
    const Selectable* s = KeyboardFocus::state(runtime).focused.get();
    return s ? s->game_object().name() : "";
  }
  int rings() {
    DrawList list;
    paint_scene(runtime, list);
    int n = 0;
    for (const auto& c : list.commands())
      if (const auto* image = std::get_if<ImageCommand>(&c);
          image && image->colour == theme::kFocusRing)
        ++n;
    return n;
  }

  Input input;
  PointerDispatcher pointers{runtime};
  std::vector<std::string> clicks;
  float x_ = 10.0f;
};

TEST_F(KeyboardFocusTest, TabGoesRoundTheControlsBothWaysAndReturnOrSpacePressesTheFocusedOne) {
  EXPECT_EQ(rings(), 0) << "no ring before the first Tab";
  frame({Key::Return});
  EXPECT_TRUE(clicks.empty()) << "nothing focused, nothing pressed";
  const std::vector<std::string> forward = {"A", "B", "C", "A"};
  for (const std::string& name : forward) {
    frame({Key::Tab});
    EXPECT_EQ(focused(), name);
  }
  EXPECT_EQ(rings(), 4) << "one ring of four sides";
  for (const char* name : {"C", "B"}) {
    frame({Key::Shift, Key::Tab});
    EXPECT_EQ(focused(), name);
  }
  frame({Key::Return});
  frame({Key::Space});
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "B"}));
}

TEST_F(KeyboardFocusTest, HiddenDisabledAndCoveredControlsAreSkippedAndADialogKeepsTheFocus) {
  canvas_object.find_descendant("B")->get_component<Button>()->interactable = false;
  canvas_object.find_descendant("C")->set_active(false);
  Toggle& toggle = widget(canvas_object, "T", {10.0f, 100.0f}, {80.0f, 40.0f})
                       .game_object()
                       .add_component<Toggle>();
  toggle.game_object().add_component<Image>();
  for (const char* name : {"A", "T", "A"}) {
    frame({Key::Tab});
    EXPECT_EQ(focused(), name);
  }
  frame({Key::Tab});
  frame({Key::Space});
  EXPECT_TRUE(toggle.is_on()) << "Space flips a focused toggle";

  // A dialog over everything: its blocker takes the pointer, so only its own button is reached,
  // and the focus on what it covers goes.
  GameObject& dialog =
      widget(canvas_object, "Dialog", {0.0f, 0.0f}, {400.0f, 300.0f}).game_object();
  dialog.add_component<Image>();
  Button& no = button(dialog, "No", {150.0f, 150.0f});
  no.on_click.subscribe([this] { clicks.push_back("No"); });
  frame({});
  EXPECT_EQ(focused(), "") << "the focused toggle is covered";
  frame({Key::Tab});
  EXPECT_EQ(focused(), "No");
  frame({Key::Tab});
  EXPECT_EQ(focused(), "No");
  frame({Key::Return});
  EXPECT_EQ(clicks, (std::vector<std::string>{"No"}));
}

}  // namespace
}  // namespace tiltaim
