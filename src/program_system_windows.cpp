#include <windows.h>

#include <atomic>
#include <cstdio>

#include "program_system.h"

namespace tiltaim {
namespace {

std::atomic<bool> g_stop_requested{false};
std::atomic<bool> g_console_closing{false};
// Set once the program has saved and closed what it had open.
HANDLE g_finished = nullptr;

// The system waits about 5 s for a handler of a closing console, logoff or shutdown to return
// before it ends the process, and ends it as soon as the handler returns: so it waits for the
// program's own end, somewhat less long.
constexpr DWORD kCloseWait_ms = 4500;

BOOL WINAPI on_console_event(DWORD event) {
  g_stop_requested = true;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;
    default:
      g_console_closing = true;
      if (g_finished) WaitForSingleObject(g_finished, kCloseWait_ms);
      return TRUE;
  }
}

// Whether `handle` is a console (not a file or a pipe a script reads).
bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// Wine gives a program started from a Unix terminal a console of its own, which is that
// terminal: it belongs to the person's shell, not to the program.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A console this process shares with nobody, its output on it: the system made it for this
// start alone. Output a script redirected stays where it goes.
bool owns_its_console() {
  if (under_wine()) return false;
  DWORD processes[2] = {};
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  return is_console(GetStdHandle(STD_OUTPUT_HANDLE)) || is_console(GetStdHandle(STD_ERROR_HANDLE));
}

}  // namespace

ProgramConsole::ProgramConsole() {
  if (const UINT before = GetConsoleOutputCP(); before != 0 && before != CP_UTF8) {
    if (SetConsoleOutputCP(CP_UTF8)) saved_code_page_ = before;
  }
}

ProgramConsole::~ProgramConsole() {
  if (saved_code_page_ != 0) SetConsoleOutputCP(saved_code_page_);
}

void ProgramConsole::hide_if_own() {
  if (!owns_its_console()) return;
  if (const HWND window = GetConsoleWindow()) hidden_ = ShowWindow(window, SW_HIDE) != 0;
}

void ProgramConsole::window_opened(bool opened) {
  if (!opened) {
    if (const HWND window = GetConsoleWindow(); window && hidden_) ShowWindow(window, SW_SHOW);
    hidden_ = false;
    return;
  }
  if (!owns_its_console()) return;
  saved_code_page_ = 0;
  hidden_ = false;
  FreeConsole();
}

void ProgramConsole::keep_open_if_own(const StopRequests& stop) {
  if (stop.closing() || !owns_its_console()) return;
  if (const HWND window = GetConsoleWindow(); window && hidden_) ShowWindow(window, SW_SHOW);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!is_console(input)) return;
  std::fputs("\nPress Enter to close this window.\n", stdout);
  std::fflush(stdout);
  FlushConsoleInputBuffer(input);
  wchar_t line[64];
  DWORD read = 0;
  ReadConsoleW(input, line, 64, &read, nullptr);
}

StopRequests::StopRequests() {
  g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

StopRequests::~StopRequests() {
  if (g_finished) SetEvent(g_finished);
}

bool StopRequests::requested() const {
  return g_stop_requested;
}

bool StopRequests::closing() const {
  return g_console_closing;
}

}  // namespace tiltaim
