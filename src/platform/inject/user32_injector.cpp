#include "platform/inject/user32_injector.h"

#ifdef _WIN32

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
static_assert(std::is_unsigned_v<DWORD> && std::is_unsigned_v<ULONG_PTR>);

class Win32Loader final : public LibraryLoader {
 public:
  void* open(const std::string& library, std::string& error) override {
    // Library names here are ASCII, so widening byte by byte is exact.
    const std::wstring wide(library.begin(), library.end());
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) error = "Windows error " + std::to_string(GetLastError());
    return module;
  }
  RawEntry find(void* library, const char* function) override {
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

void User32Injector::set_cursor_pos(int x, int y) {
  set_cursor_pos_.get()(x, y);
}

void User32Injector::mouse_event(int flags, int dx, int dy, int data, int extra) {
  // DWORD parameters carry signed values (relative moves, wheel deltas) in two's complement,
  // which is what the conversion of a negative int to an unsigned type gives.
  const auto as_dword = [](int v) { return static_cast<std::uint32_t>(v); };
  // dwExtraInfo is pointer-sized; a negative value keeps its sign as Windows' own callers do.
  const auto extra_info = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(extra));
  mouse_event_.get()(as_dword(flags), as_dword(dx), as_dword(dy), as_dword(data), extra_info);
}

}  // namespace tiltaim

#endif  // _WIN32
