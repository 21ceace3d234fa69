#pragma once
// The Windows injector (`--injector user32`, the default on Windows): SetCursorPos and
// mouse_event of user32.dll, each looked up by name on first use and kept (library_binding.h).
// Supports: every call, handed to Windows unchanged (all mouse_event flags, negative and
// out-of-display coordinates; the result of SetCursorPos is ignored, as Windows may refuse a
// move). Does not: report refused moves; inject into windows of higher integrity (UIPI) or into
// the secure desktop. Built only for Windows.

#ifdef _WIN32

#include <cstdint>
#include <memory>
#include <string>

#include "core/mouse_injector.h"
#include "platform/inject/library_binding.h"

namespace tiltaim {

// The system's loader: LoadLibraryW, GetProcAddress, FreeLibrary.
std::unique_ptr<LibraryLoader> make_win32_loader();

class User32Injector final : public MouseInjector {
 public:
  // `library` and `loader` are for checks of the failure rules; a real run uses the defaults.
  explicit User32Injector(std::string library = "user32.dll",
                          std::unique_ptr<LibraryLoader> loader = make_win32_loader());

  void set_cursor_pos(int x, int y) override;
  void mouse_event(int flags, int dx, int dy, int data, int extra) override;

 private:
  LazyLibrary library_;
  // The real signatures in the WINAPI convention, with types of the same size and kind as
  // BOOL(int, int) and VOID(DWORD, DWORD, DWORD, DWORD, ULONG_PTR) (checked in the .cpp).
  using SetCursorPosFn = int(__stdcall*)(int, int);
  using MouseEventFn = void(__stdcall*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uintptr_t);
  LazyFunction<SetCursorPosFn> set_cursor_pos_{library_, "SetCursorPos"};
  LazyFunction<MouseEventFn> mouse_event_{library_, "mouse_event"};
};

}  // namespace tiltaim

#endif  // _WIN32
