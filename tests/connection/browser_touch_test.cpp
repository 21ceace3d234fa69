// The lobby's real widget tree on a phone-sized window: a tap on a heard desktop's entry, found
// where the draw list shows its name, connects to it through the pointer dispatcher.
#include <gtest/gtest.h>

#include "connection_fixture.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/painter.h"
#include "core/ui/pointer_dispatcher.h"
#include "core/ui/theme.h"

namespace tiltaim {
namespace {

class BrowserTouchTest : public test::ConnectionFixture {
 protected:
  BrowserTouchTest() {
    rt_.add_pre_frame_hook([this] {
      apply_canvas_sizes(rt_, {540, 960}, theme::of(BuildRole::Phone).canvas);
    });
  }
  void tap(Vec2 window_px) {
    dispatcher_.handle({0, PointerAction::Down, window_px});
    dispatcher_.handle({0, PointerAction::Up, window_px});
  }
  PointerDispatcher dispatcher_{rt_};
};

TEST_F(BrowserTouchTest, ATapOnAHeardDesktopsNameConnectsToIt) {
  boot_phone_with_desktop();
  discovery_.hear("127.0.0.1", "Desk");
  frames(2);
  DrawList list;
  paint_scene(rt_, list);
  const TextCommand* name = list.find_text("Desk");
  ASSERT_NE(name, nullptr) << list.all_text();
  EXPECT_NE(list.find_text("127.0.0.1"), nullptr) << "the address on the entry's second line";
  // On the window: inside the 540-pixel-wide portrait window, the theme's body text at half its
  // canvas size.
  EXPECT_GT(name->position_px.x, 0.0f);
  EXPECT_LT(name->position_px.x, 540.0f);
  EXPECT_FLOAT_EQ(name->font_size_px, theme::kPhone.font_body_px * 0.5f);
  EXPECT_FALSE(local_.is_client());
  tap(name->position_px + Vec2{5.0f, 5.0f});
  frames(5);
  EXPECT_TRUE(local_.is_client_connected());
}

}  // namespace
}  // namespace tiltaim
