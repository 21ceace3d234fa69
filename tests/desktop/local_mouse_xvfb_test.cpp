// The local mouse against a real X server (Xvfb, started by the test) with the XTEST injector: a
// phone streams, xdotool moves the pointer, and it stays there for the yield, whatever the phone
// does; then the phone takes it back by turning. The phone's own moves, streamed for seconds,
// never count as the local mouse's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "link/desktop_fixture.h"
#include "platform/inject/xtest_injector.h"
#include "support/x_client.h"
#include "support/xvfb_server.h"

// Xlib's macro would hide PointerHold::None; this file names no X resource.
#undef None

namespace tiltaim {

// A pointer position in a failure message, found by gtest next to PointerAt.
void PrintTo(const PointerAt& at, std::ostream* out);
void PrintTo(const PointerAt& at, std::ostream* out) {
  *out << at.x << "," << at.y;
}

}  // namespace tiltaim

namespace tiltaim::test {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class LocalMouseOnX : public DesktopFixture {
 protected:
  void SetUp() override {
    if (find_in_path("xdotool").empty())
      GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    server_ = std::make_unique<XvfbServer>(kWidth, kHeight);
    if (server_->skipped()) GTEST_SKIP() << server_->error();
    ASSERT_FALSE(server_->display().empty()) << server_->error();
    auto injector = XTestInjector::open(server_->display());
    ASSERT_TRUE(injector) << injector.message();
    injector_ = std::move(*injector);
    ASSERT_TRUE(injector_->watches_raw_motion()) << "Xvfb has XInput 2";
    Platform p = services();
    p.injector = injector_.get();
    p.pointer_watch = injector_.get();
    p.screen_layout = injector_.get();
    with_x_.emplace(p);
    client_ = std::make_unique<XClient>(server_->display());
    ASSERT_TRUE(client_->connected());
    add_selector();
    frame();
  }
  void TearDown() override { with_x_.reset(); }

  // One frame in which the phone sends `x`; where the pointer is after it. Every injected move
  // waits for the server's answer, so a second client's query sees it.
  PointerAt frame_with(FakePhone& phone, float x) {
    phone.position(x, 0.5f);
    frame();
    return client_->pointer();
  }
  PointerAt pixel(float x) const { return {static_cast<int>(kWidth * x), kHeight / 2}; }
  PointerHold hold() { return ServerCursorSelect::state(runtime_).pointerHold; }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XTestInjector> injector_;
  std::optional<ScopedPlatform> with_x_;
  std::unique_ptr<XClient> client_;
};

TEST_F(LocalMouseOnX, XdotoolTakesThePointerForTheYieldAndThePhoneTakesItBackByTurning) {
  FakePhone& phone = connect_phone();
  // Four seconds of a phone turning slowly, a pixel a frame: its own moves never yield.
  float x = 0.2f;
  for (int i = 0; i < 270; ++i, x += 0.001f) {
    const PointerAt at = frame_with(phone, x);
    ASSERT_EQ(at, pixel(x)) << "frame " << i;
    ASSERT_EQ(hold(), PointerHold::None) << "frame " << i;
  }

  const PointerAt mouse{500, 500};
  ASSERT_EQ(std::system(("DISPLAY=" + server_->display() + " xdotool mousemove 500 500").c_str()),
            0);
  ASSERT_EQ(client_->pointer_once_at(mouse), mouse);
  // The yield (3 s) while the phone goes on turning, and then while it lies still.
  const double yield_ends_s = runtime_.time().unscaled_time_s + 3.0;
  while (runtime_.time().unscaled_time_s < yield_ends_s) {
    x += 0.001f;
    ASSERT_EQ(frame_with(phone, x), mouse) << "at " << runtime_.time().unscaled_time_s << " s";
    ASSERT_EQ(hold(), PointerHold::LocalMouse);
  }
  for (int i = 0; i < 20; ++i) ASSERT_EQ(frame_with(phone, x), mouse) << "not turned yet";
  ASSERT_EQ(hold(), PointerHold::LocalMouse);

  x += 0.05f;
  EXPECT_EQ(frame_with(phone, x), pixel(x)) << "the phone turned";
  EXPECT_EQ(hold(), PointerHold::None);
  for (int i = 0; i < 60; ++i, x += 0.001f)
    ASSERT_EQ(frame_with(phone, x), pixel(x)) << "frame " << i << " after taking it back";
}

}  // namespace
}  // namespace tiltaim::test
