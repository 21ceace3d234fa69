// Runs under Wine beside the Windows desktop: a window over the whole primary monitor that
// writes every left and right button press and release it receives to standard output, as
// "down|up left|right X Y" in screen pixels, one line each, flushed at once; "ready W H" once
// it is shown. Wine does not pass injected clicks on to the X server, so the clicks that the
// desktop's user32 calls make are seen here, where Windows programs see them. It runs until it
// is ended (the test ends Wine's server).
#include <windows.h>

#include <cstdio>

namespace {

void report(const char* what, const char* button) {
  // Where the pointer was when the message was sent, screen pixels.
  const DWORD at = GetMessagePos();
  std::printf("%s %s %d %d\n", what, button, static_cast<int>(static_cast<short>(LOWORD(at))),
              static_cast<int>(static_cast<short>(HIWORD(at))));
  std::fflush(stdout);
}

LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_LBUTTONDOWN:
      report("down", "left");
      return 0;
    case WM_LBUTTONUP:
      report("up", "left");
      return 0;
    case WM_RBUTTONDOWN:
      report("down", "right");
      return 0;
    case WM_RBUTTONUP:
      report("up", "right");
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

}  // namespace

int main() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW type{};
  type.lpfnWndProc = on_message;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  type.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  type.lpszClassName = L"click_witness";
  if (!RegisterClassW(&type)) return 1;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const HWND window = CreateWindowExW(WS_EX_TOPMOST, L"click_witness", L"click witness", WS_POPUP,
                                      0, 0, width, height, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  std::printf("ready %d %d\n", width, height);
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
