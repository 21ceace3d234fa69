// The Windows injector on Windows (cross-compiled; run under Wine when it is there): binding
// user32.dll by name, the retain-nothing rule of a failed lookup, and the factory's choices.
// Plain checks instead of GoogleTest, which has no Windows build here.
#include <cstdio>
#include <memory>
#include <string>

#include "core/mouse_injector.h"
// Before <windows.h>, whose ABSOLUTE macro would break the enumeration's member of that name.
#include "desktop/mouse_event_flags.h"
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

std::string failure_of(MouseInjector& injector, bool move) {
  try {
    if (move)
      injector.set_cursor_pos(1, 2);
    else
      injector.mouse_event(static_cast<int>(MouseEventFlags::LEFTDOWN), 0, 0, 0, 0);
  } catch (const NotSupportedError& e) {
    return e.what();
  }
  return "no error";
}

// Counts what the real loader is asked, to see that a failed lookup keeps nothing.
class CountingLoader final : public LibraryLoader {
 public:
  CountingLoader(int& opens, int& closes) : opens_(opens), closes_(closes) {}
  void* open(const std::string& library, std::string& error) override {
    void* handle = real_->open(library, error);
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

int main() {
  {
    User32Injector injector;
    injector.set_cursor_pos(321, 123);
    POINT at{};
    check(GetCursorPos(&at) && at.x == 321 && at.y == 123,
          "SetCursorPos moves the cursor to 321,123 (it is at " + std::to_string(at.x) + "," +
              std::to_string(at.y) + ")");
    // Clicks do not reach a real desktop under Wine; they must resolve and return.
    injector.mouse_event(static_cast<int>(MouseEventFlags::LEFTDOWN), 0, 0, 0, 0);
    injector.mouse_event(static_cast<int>(MouseEventFlags::LEFTUP), 0, 0, 0, 0);
  }
  {
    User32Injector injector("tiltaim-no-such-library.dll");
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string move = failure_of(injector, true);
      check(move.rfind("SetCursorPos is not supported here: tiltaim-no-such-library.dll cannot "
                       "be loaded",
                       0) == 0,
            "a missing library names SetCursorPos: " + move);
      const std::string click = failure_of(injector, false);
      check(click.rfind("mouse_event is not supported here:", 0) == 0,
            "a missing library names mouse_event: " + click);
    }
  }
  {
    int opens = 0, closes = 0;
    User32Injector injector("kernel32.dll", std::make_unique<CountingLoader>(opens, closes));
    for (int attempt = 1; attempt <= 2; ++attempt) {
      const std::string move = failure_of(injector, true);
      check(move == "SetCursorPos is not supported here: kernel32.dll has no function SetCursorPos",
            "a missing function is named: " + move);
      check(opens == attempt && closes == attempt,
            "a failed lookup keeps nothing and is tried again (opens " + std::to_string(opens) +
                ", closes " + std::to_string(closes) + ")");
    }
  }
  {
    const InjectorChoice automatic = make_injector("auto");
    check(automatic.injector && automatic.backend == "user32", "auto chooses user32 on Windows");
    const InjectorChoice xtest = make_injector("xtest");
    check(!xtest.injector && xtest.error.find("only on Linux") != std::string::npos,
          "xtest is refused on Windows: " + xtest.error);
  }
  if (g_failures) {
    std::printf("user32 check: %d of %d checks failed\n", g_failures, g_checks);
    return 1;
  }
  std::printf("user32 check: all %d checks hold\n", g_checks);
  return 0;
}
