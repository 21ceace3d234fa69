// The log backend: its line format, that each line is on disk when the call returns, that it
// appends, and its two failures.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/inject/log_injector.h"
#include "support/process.h"

namespace tiltaim {
namespace {

TEST(LogInjector, WritesOneDecimalLinePerCallAtOnce) {
  test::TempDir dir;
  const auto path = dir / "moves.log";
  std::string error;
  auto injector = LogInjector::open(path.string(), error);
  ASSERT_TRUE(injector) << error;

  const struct {
    std::function<void()> call;
    const char* line;
  } cases[] = {
      {[&] { injector->set_cursor_pos(960, 540); }, "SetCursorPos 960 540\n"},
      {[&] { injector->set_cursor_pos(-96, 1919); }, "SetCursorPos -96 1919\n"},
      {[&] { injector->mouse_event(2, 0, 0, 0, 0); }, "mouse_event 2 0 0 0 0\n"},
      {[&] { injector->mouse_event(32769, -5, 7, 120, -1); }, "mouse_event 32769 -5 7 120 -1\n"},
      {[&] { injector->mouse_event(INT_MIN, INT_MAX, 0, 0, 0); },
       "mouse_event -2147483648 2147483647 0 0 0\n"},
  };
  std::string expected;
  for (const auto& c : cases) {
    c.call();
    expected += c.line;
    // Read while the injector is still open: nothing may wait in a buffer.
    EXPECT_EQ(test::read_file(path), expected);
  }
}

TEST(LogInjector, AppendsToAnExistingFile) {
  test::TempDir dir;
  const auto path = dir / "moves.log";
  std::ofstream(path) << "earlier run\n";
  std::string error;
  auto injector = LogInjector::open(path.string(), error);
  ASSERT_TRUE(injector) << error;
  injector->set_cursor_pos(1, 2);
  EXPECT_EQ(test::read_file(path), "earlier run\nSetCursorPos 1 2\n");
}

TEST(LogInjector, UnopenableFileIsAnErrorNamingIt) {
  test::TempDir dir;
  const auto path = dir / "no-such-folder" / "moves.log";
  std::string error;
  EXPECT_FALSE(LogInjector::open(path.string(), error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(LogInjector, FailedWriteThrowsNamingTheFile) {
  // /dev/full accepts the open and fails every write with "No space left on device".
  std::string error;
  auto injector = LogInjector::open("/dev/full", error);
  if (!injector) GTEST_SKIP() << "/dev/full cannot be opened here: " << error;
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      injector->set_cursor_pos(1, 2);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "cannot write the injector log /dev/full: No space left on device");
    }
  }
}

}  // namespace
}  // namespace tiltaim
