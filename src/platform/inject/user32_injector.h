#pragma once
// The Windows injector (`--injector user32`, the default on Windows): SetCursorPos and
// mouse_event of user32.dll, each looked up by name on first use and kept (library_binding.h).
// Supports: moves (SetCursorPos, negative and out-of-display coordinates unchanged; its result is
// ignored, as Windows may refuse a move) and presses and releases (mouse_event with one button
// flag, all other arguments 0). A library or function that cannot be found is an error naming
// it, and nothing is injected. Does not: report refused moves; inject into windows of higher
// integrity (UIPI) or into the secure desktop. Built only for Windows.
// It also tells the screen layout: every monitor of the virtual screen (EnumDisplayMonitors and
// GetMonitorInfoW; SetCursorPos's pixels, the primary monitor's top-left corner at 0, 0), and a
// change of it (the virtual screen's size and place, the primary's size or the monitor count, as
// GetSystemMetrics reports them, differ from the last look).

#ifdef _WIN32

#include <cstdint>
#include <memory>
#include <string>

#include <array>
#include <vector>

#include "core/mouse_injector.h"
#include "core/screen_layout.h"
#include "platform/inject/library_binding.h"

namespace tiltaim {

// The system's loader: LoadLibraryW, GetProcAddress, FreeLibrary.
std::unique_ptr<LibraryLoader> make_win32_loader();

class User32Injector final : public MouseInjector, public ScreenLayout {
 public:
  // `library` and `loader` are for checks of the failure rules; a real run uses the defaults.
  explicit User32Injector(std::string library = "user32.dll",
                          std::unique_ptr<LibraryLoader> loader = make_win32_loader());

  VoidResult move_to(int x_px, int y_px) override;
  VoidResult set_button(MouseButton button, ButtonState state) override;

  Result<std::vector<Monitor>> monitors() override;
  bool layout_changed() override;

 private:
  LazyLibrary library_;
  // The real signatures in the WINAPI convention, with types of the same size and kind as
  // BOOL(int, int) and VOID(DWORD, DWORD, DWORD, DWORD, ULONG_PTR) (checked in the .cpp).
  using SetCursorPosFn = int(__stdcall*)(int, int);
  using MouseEventFn = void(__stdcall*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uintptr_t);
  LazyFunction<SetCursorPosFn> set_cursor_pos_{library_, "SetCursorPos"};
  LazyFunction<MouseEventFn> mouse_event_{library_, "mouse_event"};
  // int(int); BOOL(HDC, LPCRECT, MONITORENUMPROC, LPARAM); BOOL(HMONITOR, LPMONITORINFO).
  using GetSystemMetricsFn = int(__stdcall*)(int);
  using EnumDisplayMonitorsFn = int(__stdcall*)(void*, const void*, void*, std::intptr_t);
  using GetMonitorInfoFn = int(__stdcall*)(void*, void*);
  LazyFunction<GetSystemMetricsFn> get_system_metrics_{library_, "GetSystemMetrics"};
  LazyFunction<EnumDisplayMonitorsFn> enum_display_monitors_{library_, "EnumDisplayMonitors"};
  LazyFunction<GetMonitorInfoFn> get_monitor_info_{library_, "GetMonitorInfoW"};
  // What GetSystemMetrics told at the last look; see layout_changed.
  std::array<int, 7> metrics_seen_{};
  bool metrics_read_ = false;
  Result<std::array<int, 7>> read_metrics();
};

}  // namespace tiltaim

#endif  // _WIN32
