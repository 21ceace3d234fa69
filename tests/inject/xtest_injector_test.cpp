// The X11 backend against a real X server (Xvfb, started by each test): the pointer goes where
// it is sent, and an X client window under it receives the button presses and releases.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mouse_event_flags.h"
#include "inject/xvfb_server.h"
#include "platform/inject/injector_factory.h"
#include "platform/inject/xtest_injector.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

namespace tiltaim {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct PointerAt {
  int x, y;
  friend bool operator==(const PointerAt&, const PointerAt&) = default;
};

// A second X client that watches the pointer and owns a window covering the whole screen.
class XClient {
 public:
  explicit XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~XClient() {
    if (display_) XCloseDisplay(display_);
  }
  bool connected() const { return display_ != nullptr; }

  PointerAt pointer() const {
    ::Window root, child;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &root_x, &root_y, &win_x,
                  &win_y, &mask);
    return {root_x, root_y};
  }

  // The pointer once it is at `expected`, or where it is after `timeout_s`. The injector's
  // connection is another one, so the server may answer a query before it has read the move.
  PointerAt pointer_once_at(PointerAt expected, double timeout_s = 5.0) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    PointerAt seen = pointer();
    while (!(seen == expected) && std::chrono::steady_clock::now() < deadline) {
      ::poll(nullptr, 0, 1);
      seen = pointer();
    }
    return seen;
  }

  // Maps the window and waits until the server has shown it.
  bool map_window_under_pointer() {
    XSetWindowAttributes attributes{};
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    attributes.override_redirect = True;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, kWidth, kHeight, 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask | CWOverrideRedirect, &attributes);
    XSelectInput(display_, window_, ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapWindow(display_, window_);
    XFlush(display_);
    XEvent event;
    return next_event(event, MapNotify);
  }

  // The next event of `type` (others are skipped), waiting up to `timeout_s`.
  bool next_event(XEvent& out, int type, double timeout_s = 5.0) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    for (;;) {
      while (XPending(display_) > 0) {
        XNextEvent(display_, &out);
        if (out.type == type) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left.count()));
    }
  }

 private:
  ::Display* display_;
  ::Window window_ = 0;
};

class XTestInjectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XvfbServer>(kWidth, kHeight);
    if (server_->skipped()) GTEST_SKIP() << server_->error();
    ASSERT_FALSE(server_->display().empty()) << server_->error();
    std::string error;
    injector_ = XTestInjector::open(server_->display(), error);
    ASSERT_TRUE(injector_) << error;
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
    injector_->set_cursor_pos(c.x, c.y);
    // No flush here: a move left in the injector's buffer would never arrive.
    EXPECT_EQ(client_->pointer_once_at(c.expected), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(XTestInjectorTest, WindowUnderThePointerReceivesPressAndRelease) {
  ASSERT_TRUE(client_->map_window_under_pointer());
  const struct {
    MouseEventFlags press, release;
    unsigned x_button;
  } cases[] = {{MouseEventFlags::LEFTDOWN, MouseEventFlags::LEFTUP, 1},
               {MouseEventFlags::RIGHTDOWN, MouseEventFlags::RIGHTUP, 3},
               {MouseEventFlags::MIDDLEDOWN, MouseEventFlags::MIDDLEUP, 2}};
  int x = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x_button);
    injector_->set_cursor_pos(x, 150);
    injector_->mouse_event(static_cast<int>(c.press), 0, 0, 0, 0);
    XEvent event;
    ASSERT_TRUE(client_->next_event(event, ButtonPress));
    EXPECT_EQ(event.xbutton.button, c.x_button);
    EXPECT_EQ(event.xbutton.x_root, x);
    EXPECT_EQ(event.xbutton.y_root, 150);

    injector_->mouse_event(static_cast<int>(c.release), 0, 0, 0, 0);
    ASSERT_TRUE(client_->next_event(event, ButtonRelease));
    EXPECT_EQ(event.xbutton.button, c.x_button);
    x += 100;
  }
}

TEST(XTestInjector, ServerWithoutXtestIsAClearError) {
  XvfbServer server(640, 480, {"-extension", "XTEST"});
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  std::string error;
  EXPECT_FALSE(XTestInjector::open(server.display(), error));
  EXPECT_NE(error.find("has no XTEST extension"), std::string::npos) << error;
  EXPECT_NE(error.find(server.display()), std::string::npos) << error;
}

TEST(XTestInjector, AutoChoosesXtestWhenTheDisplayHasIt) {
  XvfbServer server(640, 480);
  if (server.skipped()) GTEST_SKIP() << server.error();
  ASSERT_FALSE(server.display().empty()) << server.error();
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  InjectorConfig config;
  config.uinput_path = "/nonexistent/uinput";
  const InjectorChoice choice = make_injector("auto", config);
  ASSERT_TRUE(choice.injector) << choice.error;
  EXPECT_EQ(choice.backend, "xtest");
  choice.injector->set_cursor_pos(17, 42);
  XClient client(server.display());
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(client.pointer_once_at({17, 42}), (PointerAt{17, 42}));
}

}  // namespace
}  // namespace tiltaim
