// ServerCursorCommand: each operation's exact injector call, pass-through of coordinates, and
// what a desktop without an injector does.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/mouse_injector.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "desktop/server_cursor_command.h"
#include "support/recording_injector.h"

namespace tiltaim {
namespace {

// Installs no platform itself: each test puts its own in place, so the same fixture serves tests
// with the recording injector and tests without one. A new fixture is built for each test, so
// recorded calls and error counts start empty.
class ServerCursorCommandTest : public ::testing::Test {
 protected:
  ServerCursorCommand& command() {
    // Created on first use and then reused, so a loop over the operations drives one and the same
    // component.
    if (!command_)
      command_ = &runtime_.create_object("Cursor").add_component<ServerCursorCommand>();
    return *command_;
  }

  Runtime runtime_;
  RecordingInjector injector_;
  ServerCursorCommand* command_ = nullptr;
};

// One row serves two tests: expected_call is compared when an injector is present, function when
// the operation has to fail.
struct OperationCase {
  const char* name;
  // Takes the component as an argument because the table is static and outlives the fixture of any
  // one test.
  std::function<void(ServerCursorCommand&)> run;
  const char* expected_call;
  const char* function;  // the platform function the operation needs
};

const std::vector<OperationCase>& operation_cases() {
  // The first mouse_event number doubles from row to row: 2 and 4 for the left press and release,
  // 8 and 16 for the right, 32 and 64 for the middle.
  static const std::vector<OperationCase> cases = {
      {"MousePosition", [](ServerCursorCommand& c) { c.MousePosition(640, 360); },
       "SetCursorPos 640 360", "SetCursorPos"},
      {"MouseLeftClick", [](ServerCursorCommand& c) { c.MouseLeftClick(); },
       "mouse_event 2 0 0 0 0", "mouse_event"},
      {"MouseLeftRelease", [](ServerCursorCommand& c) { c.MouseLeftRelease(); },
       "mouse_event 4 0 0 0 0", "mouse_event"},
      {"MouseRightClick", [](ServerCursorCommand& c) { c.MouseRightClick(); },
       "mouse_event 8 0 0 0 0", "mouse_event"},
      {"MouseRightRelease", [](ServerCursorCommand& c) { c.MouseRightRelease(); },
       "mouse_event 16 0 0 0 0", "mouse_event"},
      {"MouseMiddleClick", [](ServerCursorCommand& c) { c.MouseMiddleClick(); },
       "mouse_event 32 0 0 0 0", "mouse_event"},
      {"MouseMiddleRelease", [](ServerCursorCommand& c) { c.MouseMiddleRelease(); },
       "mouse_event 64 0 0 0 0", "mouse_event"},
  };
  return cases;
}

TEST_F(ServerCursorCommandTest, EachOperationMakesExactlyItsPlatformCall) {
  Platform services;
  services.injector = &injector_;
  ScopedPlatform scoped(services);
  for (const OperationCase& c : operation_cases()) {
    SCOPED_TRACE(c.name);
    // Without this the second row would be compared with two recorded calls instead of one.
    injector_.calls.clear();
    c.run(command());
    // Comparing the whole list also fails on an extra call, such as a click that releases the
    // button too.
    EXPECT_EQ(injector_.calls, std::vector<std::string>{c.expected_call});
  }
}

TEST_F(ServerCursorCommandTest, CoordinatesOutsideTheDisplayPassUnchanged) {
  Platform services;
  services.injector = &injector_;
  ScopedPlatform scoped(services);
  // For a 1920x1080 display, (1919, 1079) is the last pixel and (1920, 1080) is one past it; the
  // integer limits would show up any arithmetic done on the way.
  const std::vector<std::pair<int, int>> points = {{-96, 540}, {1919, 1079},  {1920, 1080},
                                                   {-1, -1},   {5000, -3000}, {INT_MIN, INT_MAX}};
  for (auto [x, y] : points) command().MousePosition(x, y);
  std::vector<std::string> expected;
  for (auto [x, y] : points)
    expected.push_back("SetCursorPos " + std::to_string(x) + " " + std::to_string(y));
  // Same points in the same order, so a dropped, merged or reordered move fails as well.
  EXPECT_EQ(injector_.calls, expected);
}

// Fails if the component remembered a held button and swallowed the second press.
TEST_F(ServerCursorCommandTest, TwoPressesInARowGiveTwoPressEventsAndNoRelease) {
  Platform services;
  services.injector = &injector_;
  ScopedPlatform scoped(services);
  command().MouseLeftClick();
  command().MouseLeftClick();
  EXPECT_EQ(injector_.calls,
            (std::vector<std::string>{"mouse_event 2 0 0 0 0", "mouse_event 2 0 0 0 0"}));
}

TEST_F(ServerCursorCommandTest, WithoutInjectorEveryOperationFailsNamingItsFunction) {
  ScopedPlatform scoped(Platform{});
  for (const OperationCase& c : operation_cases()) {
    SCOPED_TRACE(c.name);
    // Twice: a failure is not remembered as success, nor does it change the next call.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        c.run(command());
        // Reached only when the operation returns without throwing.
        ADD_FAILURE() << "no error";
      } catch (const NotSupportedError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(c.function) + " is not supported here: " +
                                             std::string(kNoInjectorReason));
      }
    }
  }
}

// Moves the cursor every frame, as the active-cursor driver does.
class EveryFrameMover : public Component {
  TILTAIM_COMPONENT(EveryFrameMover)
 public:
  // Must be set before the first frame, since on_update uses it unchecked.
  ServerCursorCommand* command = nullptr;
  int updates = 0;

 protected:
  void on_update() override {
    // Counted before the move, which throws when there is no injector; counted after it, the total
    // would stay 0.
    ++updates;
    command->MousePosition(10, 20);
  }
};

TEST_F(ServerCursorCommandTest, DesktopWithoutInjectorKeepsRunningAndSaysWhyOnce) {
  ScopedPlatform scoped(Platform{});
  LogCapture log;
  auto& mover = runtime_.create_object("Driver").add_component<EveryFrameMover>();
  mover.command = &command();
  runtime_.run_frames(30, 1.0f / 60.0f);

  // An error in one frame must not stop the component's later updates.
  EXPECT_EQ(mover.updates, 30);
  const std::string what = "SetCursorPos is not supported here: " + std::string(kNoInjectorReason);
  // Logged in full once; repeats are only counted (and summarised at 10, 100...).
  EXPECT_EQ(log.count(LogLevel::Error, "EveryFrameMover.update: " + what), 1);
  // The count is looked up by the exact message text and includes the repeats that were not logged
  // in full.
  EXPECT_EQ(runtime_.error_count("EveryFrameMover.update", what), 30);
}

}  // namespace
}  // namespace tiltaim
