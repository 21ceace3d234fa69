// The log backend: its line format, that each line is on disk when the call returns, that it
// appends, and its two failures.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>

#include "platform/inject/log_injector.h"
#include "support/process.h"

namespace tiltaim {
namespace {

// Opens an injector on a real file, calls it and reads the file back while it is still open. A
// move becomes a SetCursorPos line with both coordinates, a button change a mouse_event line with
// one flag and four zeros. The flags double from 2 for left down to 64 for middle up. The later
// tests cover appending, a path that fails at open and a device that fails at each write.
TEST(LogInjector, WritesOneDecimalLinePerCallAtOnce) {
  test::TempDir dir;
  const auto path = dir / "moves.log";
  auto opened = LogInjector::open(path.string());
  ASSERT_TRUE(opened) << opened.message();
  // The first star unwraps the Result, the second the pointer in it; opened keeps the injector
  // alive for the lambdas below.
  LogInjector& injector = **opened;

  const struct {
    // Held as a function so that the call is made in the loop, not while the table is built.
    std::function<VoidResult()> call;
    const char* line;
  } cases[] = {
      {[&] { return injector.move_to(960, 540); }, "SetCursorPos 960 540\n"},
      {[&] { return injector.move_to(-96, 1919); }, "SetCursorPos -96 1919\n"},
      {[&] { return injector.move_to(INT_MIN, INT_MAX); }, "SetCursorPos -2147483648 2147483647\n"},
      {[&] { return injector.set_button(MouseButton::Left, ButtonState::Down); },
       "mouse_event 2 0 0 0 0\n"},
      {[&] { return injector.set_button(MouseButton::Left, ButtonState::Up); },
       "mouse_event 4 0 0 0 0\n"},
      {[&] { return injector.set_button(MouseButton::Right, ButtonState::Down); },
       "mouse_event 8 0 0 0 0\n"},
      {[&] { return injector.set_button(MouseButton::Right, ButtonState::Up); },
       "mouse_event 16 0 0 0 0\n"},
      {[&] { return injector.set_button(MouseButton::Middle, ButtonState::Down); },
       "mouse_event 32 0 0 0 0\n"},
      {[&] { return injector.set_button(MouseButton::Middle, ButtonState::Up); },
       "mouse_event 64 0 0 0 0\n"},
  };
  // Grows with each case, so every comparison covers the whole file and would also show an earlier
  // line lost or written twice.
  std::string expected;
  for (const auto& c : cases) {
    EXPECT_TRUE(c.call());
    expected += c.line;
    // Read while the injector is still open: nothing may wait in a buffer.
    EXPECT_EQ(test::read_file(path), expected);
  }
}

TEST(LogInjector, AppendsToAnExistingFile) {
  test::TempDir dir;
  const auto path = dir / "moves.log";
  // The temporary stream closes at the end of this statement, so its text is in the file before
  // the injector opens it.
  std::ofstream(path) << "earlier run\n";
  auto injector = LogInjector::open(path.string());
  ASSERT_TRUE(injector) << injector.message();
  EXPECT_TRUE((*injector)->move_to(1, 2));
  EXPECT_EQ(test::read_file(path), "earlier run\nSetCursorPos 1 2\n");
}

TEST(LogInjector, UnopenableFileIsAnErrorNamingIt) {
  test::TempDir dir;
  // The parent folder is missing, and open must report that rather than create it.
  const auto path = dir / "no-such-folder" / "moves.log";
  auto injector = LogInjector::open(path.string());
  ASSERT_FALSE(injector);
  EXPECT_NE(injector.message().find(path.string()), std::string::npos) << injector.message();
  EXPECT_NE(injector.message().find("No such file or directory"), std::string::npos);
}

TEST(LogInjector, FailedWriteIsAnErrorNamingTheFile) {
  // /dev/full accepts the open and fails every write with "No space left on device".
  auto injector = LogInjector::open("/dev/full");
  if (!injector) GTEST_SKIP() << "/dev/full cannot be opened here: " << injector.message();
  // The second round shows that an earlier failure does not stick and hide the system's reason.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ((*injector)->move_to(1, 2).message(),
              "cannot write the injector log /dev/full: No space left on device");
    EXPECT_EQ((*injector)->set_button(MouseButton::Left, ButtonState::Down).message(),
              "cannot write the injector log /dev/full: No space left on device");
  }
}

}  // namespace
}  // namespace tiltaim
