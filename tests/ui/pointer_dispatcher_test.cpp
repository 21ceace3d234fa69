// Pointer routing: what is drawn on top takes the pointer, a release belongs to the control that
// took the press, drags, scrolling, sliders, masks, hover tints, several fingers.
#include "core/ui/pointer_dispatcher.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ui/button.h"
#include "core/ui/image.h"
#include "core/ui/layout_group.h"
#include "core/ui/mask.h"
#include "core/ui/pointer_events.h"
#include "core/ui/scroll_rect.h"
#include "core/ui/slider.h"
#include "core/ui/text.h"
#include "ui_fixture.h"

namespace tiltaim {
namespace {

// Each test builds real widgets, feeds window-pixel pointer events to one dispatcher, and checks
// who received what. Buttons made by the helper write their down, up and click into a shared
// `log`, so one comparison covers both the receivers and the order. The dispatcher lives for the
// whole test because it remembers between events which control holds each pointer's press or drag.
// Other tests read the widgets' own state, such as a slider's value or a scroll offset, right
// after an event, without running a frame.
class PointerDispatcherTest : public UiFixture {
 protected:
  PointerDispatcherTest() {
    // 400 x 300 canvas pixels on a 400 x 300 window: window (x, y) is canvas (x, 300 - y).
    canvas.size_px = {400.0f, 300.0f};
  }

  // A button with a visible face, logging its events into `log` as "NAME event".
  Button& button(GameObject& parent, const std::string& name, Vec2 min_px, Vec2 size_px) {
    GameObject& o = widget(parent, name, min_px, size_px).game_object();
    // The face gives the pointer something to hit; without a graphic the button would cover no
    // visible area.
    o.add_component<Image>();
    Button& b = o.add_component<Button>();
    // The click comes from the Button, down and up from the PointerEvents beside it. A full tap
    // therefore logs three entries, with the up before the click. `name` is captured by value
    // because the handlers outlive this call.
    b.on_click.subscribe([this, name] { log.push_back(name + " click"); });
    PointerEvents& events = o.add_component<PointerEvents>();
    events.pressed.subscribe([this, name](PointerEventData) { log.push_back(name + " down"); });
    events.released.subscribe([this, name](PointerEventData) { log.push_back(name + " up"); });
    return b;
  }

  // Id 0 stands for a finger; tests about hovering pass kMousePointer instead, as the two behave
  // differently after a release.
  void send(PointerAction action, Vec2 window_px, PointerId id = 0) {
    dispatcher.handle({id, action, window_px});
  }
  // No Move comes between, so the press and the release hit the same point and no drag can begin.
  void tap(Vec2 window_px) {
    send(PointerAction::Down, window_px);
    send(PointerAction::Up, window_px);
  }

  PointerDispatcher dispatcher{runtime};
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(PointerDispatcherTest, TheWidgetDrawnOnTopTakesTheTap) {
  button(canvas_object, "Under", {0, 0}, {200, 200});
  button(canvas_object, "Over", {100, 100}, {200, 200});
  tap({150, 150});  // canvas (150, 150): inside both
  EXPECT_EQ(log, (Log{"Over down", "Over up", "Over click"}));
  log.clear();
  tap({50, 250});  // canvas (50, 50): Under only
  EXPECT_EQ(log, (Log{"Under down", "Under up", "Under click"}));
  log.clear();
  // Canvas (390, 290), outside both buttons, whose far corners are (200, 200) and (300, 300).
  tap({390, 10});  // nothing there
  EXPECT_TRUE(log.empty());
}

TEST_F(PointerDispatcherTest, AReleaseBelongsToTheControlThatTookThePress) {
  button(canvas_object, "A", {0, 0}, {100, 100});
  button(canvas_object, "Fire", {200, 0}, {100, 100});
  send(PointerAction::Down, {50, 250});
  ASSERT_NE(dispatcher.press_holder(0), nullptr);
  EXPECT_EQ(dispatcher.press_holder(0)->name(), "A");
  // Canvas (250, 50), inside Fire. A still gets the up that ends its press, but a click needs the
  // release to be over A as well.
  send(PointerAction::Move, {250, 250});
  send(PointerAction::Up, {250, 250});
  EXPECT_EQ(log, (Log{"A down", "A up"})) << "no click anywhere, and nothing for Fire";
  // The up clears the holder; a stale one would tie the next press of this pointer to A.
  EXPECT_EQ(dispatcher.press_holder(0), nullptr);
}

TEST_F(PointerDispatcherTest, AControlThatOpensAnotherOnItsPressKeepsItsRelease) {
  Button& a = button(canvas_object, "A", {0, 0}, {400, 300});
  // The press shows a full-window fire area on top, as a game view opening would.
  GameObject& fire = button(canvas_object, "Fire", {0, 0}, {400, 300}).game_object();
  // Hidden until A's handler runs, so the down can only hit A.
  fire.set_active(false);
  a.game_object().get_component<PointerEvents>()->pressed.subscribe(
      [&](PointerEventData) { fire.set_active(true); });
  tap({200, 150});
  // The up goes to A; it came up over the fire area now on top, so it is no click of A's and
  // nothing at all of the fire area's.
  EXPECT_EQ(log, (Log{"A down", "A up"}));
}

TEST_F(PointerDispatcherTest, InvisiblePanelsLetTouchesThroughButInvisibleTouchAreasTakeThem) {
  button(canvas_object, "Below", {0, 0}, {400, 300});
  GameObject& panel = widget(canvas_object, "Panel", {0, 0}, {400, 300}).game_object();
  panel.add_component<Image>().colour.a = 0.0f;
  tap({10, 10});
  // Three entries are one full down, up and click on Below.
  EXPECT_EQ(log.size(), 3u) << "an alpha-0 panel swallows nothing";
  log.clear();
  panel.get_component<Image>()->colour.a = 1.0f;
  tap({10, 10});
  EXPECT_TRUE(log.empty()) << "a visible panel blocks what lies below it";
  panel.get_component<Image>()->raycast_target = false;
  tap({10, 10});
  EXPECT_EQ(log.size(), 3u) << "unless it is no raycast target";
  log.clear();
  // Added last, so it lies on top of both Panel and Below. Its image is as transparent as the
  // panel's was; the PointerEvents component is what makes it take the touch.
  GameObject& area = widget(canvas_object, "Area", {0, 0}, {400, 300}).game_object();
  area.add_component<Image>().colour.a = 0.0f;
  int downs = 0;
  area.add_component<PointerEvents>().pressed.subscribe([&](PointerEventData) { ++downs; });
  tap({10, 10});
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(PointerDispatcherTest, ALabelOnAButtonPassesTheTapToTheButton) {
  GameObject& b = button(canvas_object, "B", {0, 0}, {200, 100}).game_object();
  // The label covers the whole button and is drawn after its face, so it is the topmost graphic
  // under the tap.
  Text& label = widget(b, "Label", {0, 0}, {200, 100}).game_object().add_component<Text>();
  label.text = "Go";
  tap({100, 250});
  EXPECT_EQ(log, (Log{"B down", "B up", "B click"}));
}

TEST_F(PointerDispatcherTest, MasksKeepTheHiddenPartOfAListFromBeingTapped) {
  // The viewport spans canvas y 100..200. The entry's -100 is measured from the viewport's bottom,
  // which puts its lower 100 pixels outside the mask.
  GameObject& viewport = widget(canvas_object, "Viewport", {0, 100}, {400, 100}).game_object();
  viewport.add_component<Mask>();
  button(viewport, "Entry", {0, -100}, {400, 150});  // canvas y 0..150, shown 100..150 only
  tap({200, 180});                                   // canvas y 120
  EXPECT_EQ(log.size(), 3u);
  log.clear();
  tap({200, 250});  // canvas y 50: under the mask's edge
  EXPECT_TRUE(log.empty());
}

TEST_F(PointerDispatcherTest, DraggingAListScrollsItAndNeverTapsTheEntryItStartedOn) {
  GameObject& viewport = widget(canvas_object, "Viewport", {0, 0}, {400, 300}).game_object();
  viewport.add_component<Mask>();
  ScrollRect& scroll = viewport.add_component<ScrollRect>();
  RectTransform& content = viewport.create_child("Content").add_component<RectTransform>();
  content.anchor_min = {0, 0};
  // Stretched anchors with a zero size delta make the content as big as the viewport, so the
  // scroll range has to come from the entries: 5 * 100 - 300 = 200.
  content.anchor_max = {1, 1};
  content.size_delta = {};
  content.game_object().add_component<VerticalLayoutGroup>();
  for (int i = 0; i < 5; ++i)
    button(content.game_object(), "E" + std::to_string(i), {}, {400, 100});
  // The entries get their places only in a layout pass. No frame runs here, so without this call
  // E0 would not yet be at the top, where the press below expects it.
  force_layout_now(canvas_object);
  scroll.content = Ref<RectTransform>(&content);
  EXPECT_FLOAT_EQ(scroll.max_offset_px(), 200.0f) << "five 100-pixel entries in a 300 viewport";

  send(PointerAction::Down, {200, 50});  // on E0
  send(PointerAction::Move, {200, 45});  // under the threshold: still a press
  EXPECT_EQ(log, (Log{"E0 down"}));
  // The offset moves by this step alone, 45 - 10 = 35; the 5 pixels spent under the threshold are
  // not made up.
  send(PointerAction::Move, {200, 10});  // 40 pixels up: the list takes it
  // When the list takes the drag, the entry's press ends with an up, so it is not left held down
  // and the finger's real release brings it nothing more.
  EXPECT_EQ(log, (Log{"E0 down", "E0 up"}));
  EXPECT_EQ(dispatcher.drag_holder(0), &viewport);
  EXPECT_FLOAT_EQ(scroll.offset_px(), 35.0f) << "the first move past the threshold counts";
  // 410 pixels further would make 445, which is clamped to the maximum of 200.
  send(PointerAction::Move, {200, -400});
  EXPECT_FLOAT_EQ(scroll.offset_px(), 200.0f) << "stops at the last entry";
  send(PointerAction::Up, {200, -400});
  EXPECT_EQ(log.size(), 2u) << "no click";
}

TEST_F(PointerDispatcherTest, ASliderFollowsThePointerFromThePressAndIgnoresItWhenNotInteractable) {
  GameObject& o = widget(canvas_object, "Slider", {100, 100}, {200, 40}).game_object();
  o.add_component<Image>();
  Slider& slider = o.add_component<Slider>();
  slider.set_range(0.0f, 10.0f);
  // The slider spans x 100..300: (150 - 100) / 200 = 0.25, and a quarter of the range 0..10 is
  // 2.5.
  send(PointerAction::Down, {150, 180});  // a quarter along
  EXPECT_FLOAT_EQ(slider.value(), 2.5f);
  send(PointerAction::Move, {1000, 0});  // far off: clamped, still dragging
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
  send(PointerAction::Up, {1000, 0});
  slider.interactable = false;
  // The slider's left end: had the press been accepted, the value would drop to 0.
  send(PointerAction::Down, {100, 180});
  send(PointerAction::Up, {100, 180});
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
}

TEST_F(PointerDispatcherTest, TwoFingersPressTwoControlsAtOnce) {
  button(canvas_object, "Stick", {0, 0}, {100, 100});
  button(canvas_object, "B", {300, 0}, {100, 100});
  send(PointerAction::Down, {50, 250}, 0);
  send(PointerAction::Down, {350, 250}, 1);
  // The second finger lifts first; each up must find its own finger's press, not the latest or the
  // earliest one.
  send(PointerAction::Up, {350, 250}, 1);
  send(PointerAction::Up, {50, 250}, 0);
  EXPECT_EQ(log, (Log{"Stick down", "B down", "B up", "B click", "Stick up", "Stick click"}));
}

TEST_F(PointerDispatcherTest, StatesFollowTheMouseAndFingers) {
  Button& b = button(canvas_object, "B", {0, 0}, {100, 100});
  send(PointerAction::Move, {50, 250}, kMousePointer);
  EXPECT_EQ(b.state(), SelectionState::Highlighted);
  send(PointerAction::Down, {50, 250}, kMousePointer);
  EXPECT_EQ(b.state(), SelectionState::Pressed);
  send(PointerAction::Move, {250, 250}, kMousePointer);
  EXPECT_EQ(b.state(), SelectionState::Normal) << "held but not over it";
  send(PointerAction::Move, {50, 250}, kMousePointer);
  // The pointer returned before the release, so the state goes from pressed to highlighted, not to
  // normal.
  send(PointerAction::Up, {50, 250}, kMousePointer);
  EXPECT_EQ(b.state(), SelectionState::Highlighted) << "the mouse stays over it";
  send(PointerAction::Leave, {}, kMousePointer);
  EXPECT_EQ(b.state(), SelectionState::Normal);
  // Finger 0, unlike the mouse, is gone after its up and leaves no highlight behind.
  tap({50, 250});
  EXPECT_EQ(b.state(), SelectionState::Normal) << "a lifted finger hovers nothing";
  // No pointer event follows; the state must reflect the flag at once.
  b.interactable = false;
  EXPECT_EQ(b.state(), SelectionState::Disabled);
}

TEST_F(PointerDispatcherTest, AThrowingHandlerIsLoggedAndTheReleaseStillArrives) {
  Button& b = button(canvas_object, "B", {0, 0}, {100, 100});
  // Subscribed after the helper's logging handler, so "B down" is already written when this one
  // throws. The press must still be held afterwards, or the up and the click would be lost.
  b.game_object().get_component<PointerEvents>()->pressed.subscribe(
      [](PointerEventData) { throw std::runtime_error("boom"); });
  tap({50, 250});
  EXPECT_EQ(log, (Log{"B down", "B up", "B click"}));
  EXPECT_EQ(runtime.error_count("pointer event", "boom"), 1);
}

TEST_F(PointerDispatcherTest, HitTestingUsesEachCanvassScale) {
  // To canvas: x = 150 / 0.5 = 300 and y = 300 - 140 / 0.5 = 20. Ignoring the scale would give x
  // 150, left of the button's edge at 200.
  canvas.pixel_scale = 0.5f;  // 400 x 300 canvas pixels on a 200 x 150 window
  button(canvas_object, "B", {200, 0}, {200, 150});
  tap({150, 140});  // window (150, 140): canvas (300, 20)
  EXPECT_EQ(log.size(), 3u);
  PointerHit hit = dispatcher.hit({150, 140});
  ASSERT_NE(hit.object, nullptr);
  EXPECT_EQ(hit.object->name(), "B");
  // The hit carries the canvas it was found on, so a caller can convert further window positions
  // with that canvas's own scale.
  EXPECT_EQ(hit.canvas.to_canvas(Vec2{150, 140}), (Vec2{300, 20}));
}

}  // namespace
}  // namespace tiltaim
