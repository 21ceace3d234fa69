// The X11 backend against a real X server (Xvfb, started by each test): the pointer goes where
// it is sent, and an X client window under it receives the button presses and releases.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/inject/injector_factory.h"
#include "platform/inject/xtest_injector.h"
#include "support/x_client.h"
#include "support/xvfb_server.h"

namespace tiltaim {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class XTestInjectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XvfbServer>(kWidth, kHeight);
    if (server_->skipped()) GTEST_SKIP() << server_->error();
    ASSERT_FALSE(server_->display().empty()) << server_->error();
    auto injector = XTestInjector::open(server_->display());
    ASSERT_TRUE(injector) << injector.message();
    injector_ = std::move(*injector);
    client_ = std::make_unique<XClient>(server_->display());
    ASSERT_TRUE(client_->connected());
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XTestInjector> injector_;
  std::unique_ptr<XClient> client_;
};

TEST_F(XTestInjectorTest, PointerGoesToTheRootWindowPixel) {
  // Off-screen values reach the server unchanged, which keeps the pointer on the screen: a
  // negative x wrapped to a large unsigned value would end at the right edge instead.
  const struct {
    int x, y;
    PointerAt expected;
  } cases[] = {{123, 456, {123, 456}},
               {0, 0, {0, 0}},
               {kWidth - 1, kHeight - 1, {kWidth - 1, kHeight - 1}},
               {-50, 5000, {0, kHeight - 1}}};
  for (const auto& c : cases) {
    EXPECT_TRUE(injector_->move_to(c.x, c.y));
    // No flush here: a move left in the injector's buffer would never arrive.
    EXPECT_EQ(client_->pointer_once_at(c.expected), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(XTestInjectorTest, WindowUnderThePointerReceivesPressAndRelease) {
  ASSERT_TRUE(client_->map_window(kWidth, kHeight));
  const struct {
    MouseButton button;
    unsigned x_button;
  } cases[] = {{MouseButton::Left, 1}, {MouseButton::Right, 3}, {MouseButton::Middle, 2}};
  int x = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x_button);
    EXPECT_TRUE(injector_->move_to(x, 150));
    EXPECT_TRUE(injector_->set_button(c.button, ButtonState::Down));
    XEvent event;
    ASSERT_TRUE(client_->next_event(event, ButtonPress));
    EXPECT_EQ(event.xbutton.button, c.x_button);
    EXPECT_EQ(event.xbutton.x_root, x);
    EXPECT_EQ(event.xbutton.y_root, 150);

    EXPECT_TRUE(injector_->set_button(c.button, ButtonState::Up));
    ASSERT_TRUE(client_->next_event(event, ButtonRelease));
    EXPECT_EQ(event.xbutton.button, c.x_button);
    x += 100;
  }
}

TEST(XTestInjector, ServerWithoutXtestIsAClearError) {
  XvfbServer server(640, 480, {"-extension", "XTEST"});
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  auto injector = XTestInjector::open(server.display());
  ASSERT_FALSE(injector);
  EXPECT_NE(injector.message().find("has no XTEST extension"), std::string::npos);
  EXPECT_NE(injector.message().find(server.display()), std::string::npos) << injector.message();
}

TEST(XTestInjector, AutoChoosesXtestWhenTheDisplayHasIt) {
  XvfbServer server(640, 480);
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  InjectorConfig config;
  config.uinput_path = "/nonexistent/uinput";
  const Result<InjectorChoice> choice = make_injector("auto", config);
  ASSERT_TRUE(choice) << choice.message();
  EXPECT_EQ(choice->backend, "xtest");
  EXPECT_TRUE(choice->injector->move_to(17, 42));
  XClient client(server.display());
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(client.pointer_once_at({17, 42}), (PointerAt{17, 42}));
}

}  // namespace
}  // namespace tiltaim

namespace tiltaim {
namespace {

// The screen layout the X11 backend reads: an X screen of another size than the default
// display, then a desktop of two monitors whose primary one is not at the screen's origin.
TEST(XTestScreenLayout, TellsTheXScreenItsMonitorsAndTheirChanges) {
  XvfbServer server(2560, 1024);
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  auto opened = XTestInjector::open(server.display());
  ASSERT_TRUE(opened) << opened.message();
  XTestInjector& injector = **opened;
  auto monitors = injector.monitors();
  ASSERT_TRUE(monitors) << monitors.message();
  EXPECT_EQ(*monitors, (std::vector<Monitor>{{0, 0, 2560, 1024, true}}));
  EXPECT_FALSE(injector.layout_changed());

  XClient desktop(server.display());
  ASSERT_TRUE(desktop.connected());
  ASSERT_TRUE(desktop.set_monitor("LEFT", 0, 0, 1280, 1024, false));
  ASSERT_TRUE(desktop.set_monitor("RIGHT", 1280, 0, 1280, 1024, true));
  bool changed = false;
  for (int i = 0; i < 500 && !changed; ++i) {
    changed = injector.layout_changed();
    if (!changed) usleep(1000);
  }
  EXPECT_TRUE(changed) << "the server reported the new monitors";
  EXPECT_FALSE(injector.layout_changed()) << "once per change";
  monitors = injector.monitors();
  ASSERT_TRUE(monitors) << monitors.message();
  int primaries = 0;
  for (const Monitor& m : *monitors) {
    if (!m.primary) continue;
    ++primaries;
    EXPECT_EQ(m, (Monitor{1280, 0, 1280, 1024, true}));
  }
  EXPECT_EQ(primaries, 1);
}

}  // namespace
}  // namespace tiltaim
