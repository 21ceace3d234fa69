// Choosing the injector from --injector: each name, the errors that end the program, and what
// `auto` falls back to with nothing available.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/log.h"
#include "core/mouse_injector.h"
#include "platform/inject/injector_factory.h"
#include "support/process.h"
#include "support/scoped_environment.h"

namespace tiltaim {
namespace {

// Runs make_injector on option strings and looks at what comes back: the backend name, the text
// its calls return and the warnings logged on the way. Two outcomes are kept apart. An option that
// cannot be honoured gives a failed Result with a message, while none, user32 off Windows and auto
// with nothing available still give an injector, whose calls fail with a reason. Paths lie in
// temporary folders, so real input devices stay out of it.
TEST(InjectorFactory, LogWritesToTheNamedFile) {
  test::TempDir dir;
  const auto path = dir / "calls.log";
  const Result<InjectorChoice> choice = make_injector("log:" + path.string());
  ASSERT_TRUE(choice) << choice.message();
  EXPECT_EQ(choice->backend, "log");
  EXPECT_TRUE(choice->injector->move_to(-96, 1919));
  EXPECT_TRUE(choice->injector->set_button(MouseButton::Left, ButtonState::Up));
  EXPECT_EQ(test::read_file(path), "SetCursorPos -96 1919\nmouse_event 4 0 0 0 0\n");
}

// Two rounds, because a first failure must not change what later calls answer.
TEST(InjectorFactory, NoneFailsEveryCallSayingWhy) {
  const Result<InjectorChoice> choice = make_injector("none");
  ASSERT_TRUE(choice) << choice.message();
  EXPECT_EQ(choice->backend, "none");
  MouseInjector& injector = *choice->injector;
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(injector.move_to(1, 2).message(),
              "the mouse injector is 'none' (choose another with --injector)");
    EXPECT_EQ(injector.set_button(MouseButton::Left, ButtonState::Down).message(),
              "the mouse injector is 'none' (choose another with --injector)");
  }
}

TEST(InjectorFactory, User32OffWindowsFailsEveryCallSayingWhy) {
  // Installed before the factory runs, so the warning is counted wherever it is logged. Two
  // failing calls follow, and the count must still be 1.
  LogCapture log;
  const Result<InjectorChoice> choice = make_injector("user32");
  ASSERT_TRUE(choice) << choice.message();
  const std::string why =
      "user32.dll exists only on Windows (use --injector auto, xtest or uinput)";
  EXPECT_EQ(choice->injector->move_to(1, 2).message(), why);
  EXPECT_EQ(choice->injector->set_button(MouseButton::Right, ButtonState::Down).message(), why);
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "user32.dll exists only on Windows"), 1);
}

TEST(InjectorFactory, BadOptionsAreOneLineErrorsNamingTheOption) {
  test::TempDir dir;
  InjectorConfig config;
  config.x_display = ":4095";  // no server there
  // Nothing creates this file, so the uinput case fails alike on machines that have the real
  // device.
  config.uinput_path = (dir / "uinput").string();
  // The message quotes the option as typed and adds a colon, so an empty option reads "--injector
  // :" and "log:" reads "--injector log::".
  const struct {
    std::string option;
    std::string message_part;
  } cases[] = {
      {"mouse", "--injector mouse: unknown injector; give auto, xtest, uinput, user32, log:FILE"},
      {"", "--injector : unknown injector"},
      {"log:", "--injector log:: give the file to write after log: (log:FILE)"},
      {"log:" + (dir / "missing-folder/x.log").string(), "cannot open the injector log"},
      {"xtest", "--injector xtest: cannot open X display ':4095'"},
      {"uinput", "--injector uinput: " + config.uinput_path + " does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const Result<InjectorChoice> choice = make_injector(c.option, config);
    ASSERT_FALSE(choice);
    EXPECT_NE(choice.message().find(c.message_part), std::string::npos) << choice.message();
    EXPECT_EQ(choice.message().find('\n'), std::string::npos);
  }
}

// A failed auto is no error: the caller gets a usable choice and learns of the problem from the
// log.
TEST(InjectorFactory, AutoWithNothingAvailableWarnsOnceAndInjectsNothing) {
  test::TempDir dir;
  const struct {
    const char* display;  // nullptr: unset
    const char* x_part;
  } cases[] = {{nullptr, "DISPLAY is not set"}, {":4095", "cannot open X display ':4095'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x_part);
    test::ScopedEnvironment env;
    if (c.display)
      env.set("DISPLAY", c.display);
    else
      env.unset("DISPLAY");
    // Cleared so that the desktop session the tests run in cannot influence the choice.
    env.unset("WAYLAND_DISPLAY");
    InjectorConfig config;
    config.uinput_path = (dir / "uinput").string();
    LogCapture log;
    const Result<InjectorChoice> choice = make_injector("auto", config);
    ASSERT_TRUE(choice) << choice.message();
    EXPECT_EQ(choice->backend, "none");
    // One line has to carry both reasons, the X one and the uinput one, as both are searched for
    // in it below. The ASSERT also guards the access to element 0.
    ASSERT_EQ(log.lines().size(), 1u);
    const LogLine& warning = log.lines()[0];
    EXPECT_EQ(warning.level, LogLevel::Warning);
    EXPECT_NE(warning.text.find(c.x_part), std::string::npos) << warning.text;
    EXPECT_NE(warning.text.find("load the uinput kernel module"), std::string::npos)
        << warning.text;
    EXPECT_EQ(choice->injector->move_to(1, 2).message(), kNoInjectorReason);
  }
}

}  // namespace
}  // namespace tiltaim
