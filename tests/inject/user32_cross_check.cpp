// The Windows injector on Windows (cross-compiled; run under Wine when it is there): binding
// user32.dll by name, the retain-nothing rule of a failed lookup, and the factory's choices.
// Plain checks instead of GoogleTest, which has no Windows build here.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/mouse_injector.h"
#include "platform/inject/injector_factory.h"
#include "platform/inject/user32_injector.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

using namespace tiltaim;

namespace {

int g_failures = 0;
int g_checks = 0;

void check(bool ok, const std::string& what) {
  ++g_checks;
  if (!ok) {
    ++g_failures;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

enum class Call { Move, Press };

std::string failure_of(MouseInjector& injector, Call call) {
  const VoidResult result = call == Call::Move
                                ? injector.move_to(1, 2)
                                : injector.set_button(MouseButton::Left, ButtonState::Down);
  return result ? "no error" : result.message();
}

// Counts what the real loader is asked, to see that a failed lookup keeps nothing.
class CountingLoader final : public LibraryLoader {
 public:
  CountingLoader(int& opens, int& closes) : opens_(opens), closes_(closes) {}
  Result<void*> open(const std::string& library) override {
    Result<void*> handle = real_->open(library);
    if (handle) ++opens_;
    return handle;
  }
  RawEntry find(void* library, const char* function) override {
    return real_->find(library, function);
  }
  void close(void* library) override {
    ++closes_;
    real_->close(library);
  }

 private:
  std::unique_ptr<LibraryLoader> real_ = make_win32_loader();
  int& opens_;
  int& closes_;
};

}  // namespace

// argv[1], when given: the size of the screen the check runs on, "WxH" (the Xvfb that
// cross_check.sh started); the primary monitor must be reported with it.
int main(int argc, char** argv) {
  {
    User32Injector injector;
    const Result<std::vector<Monitor>> monitors = injector.monitors();
    check(monitors && !monitors->empty(), "the monitors are listed: " + monitors.message());
    int primaries = 0;
    for (const Monitor& m : monitors ? *monitors : std::vector<Monitor>{}) {
      if (!m.primary) continue;
      ++primaries;
      const std::string size = std::to_string(m.width_px) + "x" + std::to_string(m.height_px);
      check(m.x_px == 0 && m.y_px == 0, "the primary monitor's corner is 0,0");
      if (argc > 1)
        check(size == argv[1],
              "the primary monitor is " + std::string(argv[1]) + " (" + size + ")");
    }
    check(primaries == 1, "exactly one primary monitor (" + std::to_string(primaries) + ")");
    check(!injector.layout_changed() && !injector.layout_changed(),
          "an unchanged screen reports no change");
  }
  {
    User32Injector injector;
    check(injector.move_to(321, 123).ok(), "SetCursorPos is found");
    POINT at{};
    check(GetCursorPos(&at) && at.x == 321 && at.y == 123,
          "SetCursorPos moves the cursor to 321,123 (it is at " + std::to_string(at.x) + "," +
              std::to_string(at.y) + ")");
    // Clicks do not reach a real desktop under Wine; they must resolve and return.
    check(injector.set_button(MouseButton::Left, ButtonState::Down).ok(), "mouse_event is found");
    check(injector.set_button(MouseButton::Left, ButtonState::Up).ok(), "mouse_event releases");
  }
  {
    User32Injector injector("tiltaim-no-such-library.dll");
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string move = failure_of(injector, Call::Move);
      check(move.rfind("tiltaim-no-such-library.dll cannot be loaded", 0) == 0,
            "a missing library is named on a move: " + move);
      const std::string click = failure_of(injector, Call::Press);
      check(click.rfind("tiltaim-no-such-library.dll cannot be loaded", 0) == 0,
            "a missing library is named on a press: " + click);
    }
  }
  {
    int opens = 0, closes = 0;
    User32Injector injector("kernel32.dll", std::make_unique<CountingLoader>(opens, closes));
    for (int attempt = 1; attempt <= 2; ++attempt) {
      const std::string move = failure_of(injector, Call::Move);
      check(move == "kernel32.dll has no function SetCursorPos",
            "a missing function is named: " + move);
      check(opens == attempt && closes == attempt,
            "a failed lookup keeps nothing and is tried again (opens " + std::to_string(opens) +
                ", closes " + std::to_string(closes) + ")");
    }
  }
  {
    const Result<InjectorChoice> automatic = make_injector("auto");
    check(automatic && automatic->backend == "user32", "auto chooses user32 on Windows");
    const Result<InjectorChoice> xtest = make_injector("xtest");
    check(!xtest && xtest.message().find("only on Linux") != std::string::npos,
          "xtest is refused on Windows: " + xtest.message());
  }
  if (g_failures) {
    std::printf("user32 check: %d of %d checks failed\n", g_failures, g_checks);
    return 1;
  }
  std::printf("user32 check: all %d checks hold\n", g_checks);
  return 0;
}
