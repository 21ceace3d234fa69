/*
 * Calls user32 through function pointers looked up at run time, so nothing here links to those
 * functions. Moves and button changes get their pointer first and return the lookup's error before
 * touching any input. monitors() and layout_changed() share one snapshot of system metrics: each
 * successful read replaces it, so a change is measured against the latest read by either.
 */
#include "platform/inject/user32_injector.h"

#ifdef _WIN32

#include "platform/inject/windows_mouse_flags.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <type_traits>
#include <utility>

namespace tiltaim {
namespace {

static_assert(sizeof(std::uint32_t) == sizeof(DWORD) &&
                  sizeof(std::uintptr_t) == sizeof(ULONG_PTR) && sizeof(int) == sizeof(BOOL),
              "the user32 signatures of user32_injector.h must match the Windows headers");
// Equal sizes alone would also let a signed type through.
static_assert(std::is_unsigned_v<DWORD> && std::is_unsigned_v<ULONG_PTR>);

class Win32Loader final : public LibraryLoader {
 public:
  Result<void*> open(const std::string& library) override {
    // Library names here are ASCII, so widening byte by byte is exact.
    const std::wstring wide(library.begin(), library.end());
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) return Error{"Windows error " + std::to_string(GetLastError())};
    return static_cast<void*>(module);
  }
  RawEntry find(void* library, const char* function) override {
    // A name the library does not export gives null, and the cast keeps it null.
    return reinterpret_cast<RawEntry>(GetProcAddress(static_cast<HMODULE>(library), function));
  }
  void close(void* library) override { FreeLibrary(static_cast<HMODULE>(library)); }
};

}  // namespace

std::unique_ptr<LibraryLoader> make_win32_loader() {
  return std::make_unique<Win32Loader>();
}

User32Injector::User32Injector(std::string library, std::unique_ptr<LibraryLoader> loader)
    : library_(std::move(loader), std::move(library)) {}

VoidResult User32Injector::move_to(int x_px, int y_px) {
  Result<SetCursorPosFn> set_cursor_pos = set_cursor_pos_.get();
  if (!set_cursor_pos) return set_cursor_pos.error();
  (*set_cursor_pos)(x_px, y_px);
  return {};
}

// No move flag is sent, so the zero coordinates shift nothing and the button acts where the
// pointer already is. Releasing the right button sends 0x0008 << 1 = 0x0010.
VoidResult User32Injector::set_button(MouseButton button, ButtonState state) {
  Result<MouseEventFn> mouse_event = mouse_event_.get();
  if (!mouse_event) return mouse_event.error();
  (*mouse_event)(static_cast<std::uint32_t>(windows_button_flag(button, state)), 0, 0, 0, 0);
  return {};
}

namespace {

// The enumeration callback is a plain function, so the looked-up pointer and the results travel to
// it through its LPARAM.
struct MonitorSearch {
  using GetInfo = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
  GetInfo get_info;
  std::vector<Monitor> found;
};

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& search = *reinterpret_cast<MonitorSearch*>(data);
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is filled in before the call.
  info.cbSize = sizeof info;
  // Right and bottom lie just outside the monitor, so a plain difference is its size: left -1920
  // and right 0 give 1920. A monitor whose query fails is left out.
  if (search.get_info(monitor, &info))
    search.found.push_back(
        {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right - info.rcMonitor.left,
         info.rcMonitor.bottom - info.rcMonitor.top, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  // FALSE would end the enumeration before the remaining monitors.
  return TRUE;
}

}  // namespace

Result<std::array<int, 7>> User32Injector::read_metrics() {
  Result<GetSystemMetricsFn> metrics = get_system_metrics_.get();
  if (!metrics) return metrics.error();
  std::array<int, 7> out{};
  const int which[] = {SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN,
                       SM_CMONITORS,      SM_CXSCREEN,       SM_CYSCREEN};
  for (size_t i = 0; i < out.size(); ++i) out[i] = (*metrics)(which[i]);
  return out;
}

Result<std::vector<Monitor>> User32Injector::monitors() {
  Result<EnumDisplayMonitorsFn> enumerate = enum_display_monitors_.get();
  if (!enumerate) return enumerate.error();
  Result<GetMonitorInfoFn> get_info = get_monitor_info_.get();
  if (!get_info) return get_info.error();
  // Taken before the enumeration, so a change during it still differs from this snapshot and
  // layout_changed() reports it. A failed read does not stop the listing.
  if (Result<std::array<int, 7>> seen = read_metrics()) {
    metrics_seen_ = *seen;
    metrics_read_ = true;
  }
  MonitorSearch search{reinterpret_cast<MonitorSearch::GetInfo>(*get_info), {}};
  (*enumerate)(nullptr, nullptr, reinterpret_cast<void*>(&collect_monitor),
               reinterpret_cast<std::intptr_t>(&search));
  if (search.found.empty()) return Error{"Windows reports no active monitor"};
  return search.found;
}

bool User32Injector::layout_changed() {
  Result<std::array<int, 7>> now = read_metrics();
  if (!now) return false;
  // Without an earlier read there are only the initial zeros to compare with, so the first look
  // reports no change.
  const bool changed = metrics_read_ && *now != metrics_seen_;
  metrics_seen_ = *now;
  metrics_read_ = true;
  return changed;
}

}  // namespace tiltaim

#endif  // _WIN32
