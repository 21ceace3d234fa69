// The input model: events take effect when a frame begins, "went down" lasts one frame, named
// buttons follow their bindings.
#include <gtest/gtest.h>

#include "core/input.h"

namespace tiltaim {
namespace {

// Events wait until begin_frame, which applies them and starts a new "went down" state. A frame
// without events therefore clears key_down but leaves key_held until a release is applied.
TEST(Input, KeyWentDownForExactlyOneFrame) {
  Input in;
  in.press_key(Key::Escape);
  EXPECT_FALSE(in.key_down(Key::Escape)) << "nothing changes before the frame begins";
  in.begin_frame();
  EXPECT_TRUE(in.key_down(Key::Escape));
  EXPECT_TRUE(in.key_held(Key::Escape));
  in.begin_frame();
  EXPECT_FALSE(in.key_down(Key::Escape));
  EXPECT_TRUE(in.key_held(Key::Escape));
  // The key is held both before and after this pair, so comparing the held state of two frames
  // would miss the new press; the events themselves have to be counted.
  in.release_key(Key::Escape);
  in.press_key(Key::Escape);
  in.begin_frame();
  EXPECT_TRUE(in.key_down(Key::Escape)) << "released and pressed again between frames";
}

TEST(Input, NamedButtonsFollowBindingsAndDirectPresses) {
  Input in;
  in.press_mouse_button(MouseButton::Left);
  in.press_mouse_button(MouseButton::Middle);
  in.begin_frame();
  // No bind call comes before this, so a new Input already ties the left button to Fire and the
  // middle one to Reload.
  EXPECT_TRUE(in.button_down("Fire"));
  EXPECT_TRUE(in.button_down("Reload"));
  EXPECT_FALSE(in.button_down("Cancel"));
  in.begin_frame();
  EXPECT_FALSE(in.button_down("Fire"));
  EXPECT_TRUE(in.button_held("Fire"));
  // Presses the name itself, with no key or mouse button behind it and so no release to wait for.
  in.press_named_button("Cancel");
  in.begin_frame();
  EXPECT_TRUE(in.button_down("Cancel"));
  in.begin_frame();
  EXPECT_FALSE(in.button_held("Cancel")) << "a direct press lasts one frame";
  // The left mouse button was never released and Fire has been held since the first frame, yet F
  // going down must count as a new press of Fire.
  in.bind("Fire", {{Key::F}, {}});
  in.press_key(Key::F);
  in.begin_frame();
  EXPECT_TRUE(in.button_down("Fire"));
  EXPECT_FALSE(in.button_down("Nothing bound"));
}

TEST(Input, FirstTouchFollowsDownMoveUp) {
  Input in;
  EXPECT_EQ(in.touch_count(), 0);
  in.touch_down({10, 20});
  in.begin_frame();
  // An assertion that stops the test, because first_touch() is dereferenced right after it.
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.first_touch()->phase, TouchPhase::Began);
  in.touch_move({15, 25});
  in.begin_frame();
  EXPECT_EQ(in.first_touch()->position_px, (Vec2{15, 25}));
  EXPECT_EQ(in.first_touch()->phase, TouchPhase::Moved);
  // No touch event came since the last frame, so the phase falls back from Moved to Stationary
  // while the touch stays.
  in.begin_frame();
  EXPECT_EQ(in.first_touch()->phase, TouchPhase::Stationary);
  in.touch_up();
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1) << "an ended touch is seen in the frame it ended";
  EXPECT_EQ(in.first_touch()->phase, TouchPhase::Ended);
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST(Input, FingersAreFollowedByIdAndEveryChangeIsAPointerEvent) {
  Input in;
  in.touch_down({1, 1}, 0);
  in.touch_down({2, 2}, 3);
  in.touch_move({5, 5}, 3);
  in.touch_move({9, 9}, 7);  // never went down: ignored
  in.hover({4, 4});
  in.begin_frame();
  // Two fingers only: neither the hovering mouse nor the unknown id 7 adds a touch.
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.first_touch()->id, 0) << "the first touch is the oldest";
  // Events keep the order of the calls across fingers and mouse; the move of id 7 leaves no trace.
  const std::vector<PointerInput> expected = {{0, PointerAction::Down, {1, 1}},
                                              {3, PointerAction::Down, {2, 2}},
                                              {3, PointerAction::Move, {5, 5}},
                                              {kMousePointer, PointerAction::Move, {4, 4}}};
  EXPECT_EQ(in.pointer_events(), expected);
  in.touch_up(0);
  in.pointer_leave();
  in.begin_frame();
  EXPECT_EQ(in.pointer_events(),
            (std::vector<PointerInput>{{0, PointerAction::Up, {1, 1}},
                                       {kMousePointer, PointerAction::Leave, {}}}))
      << "an up is where the finger last was";
  // The ended finger 0 is dropped now, which makes finger 3 the oldest. It keeps its last
  // position, {5, 5}, without a new event, while the pointer events of the previous frame are
  // gone.
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.first_touch()->id, 3);
  EXPECT_EQ(in.first_touch()->position_px, (Vec2{5, 5}));
  EXPECT_TRUE(in.pointer_events().empty());
}

}  // namespace
}  // namespace tiltaim
