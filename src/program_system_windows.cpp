#include <windows.h>

#include <atomic>

#include "program_system.h"

namespace tiltaim {
namespace {

std::atomic<bool> g_stop_requested{false};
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
      if (g_finished) WaitForSingleObject(g_finished, kCloseWait_ms);
      return TRUE;
  }
}

// Whether `handle` is a console (not a file or a pipe a script reads).
bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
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

void ProgramConsole::leave_if_own() {
  // A console this process shares with nobody, its output on it: the system made it for this
  // start alone. Output a script redirected stays where it goes.
  DWORD processes[2] = {};
  if (GetConsoleProcessList(processes, 2) != 1) return;
  if (!is_console(GetStdHandle(STD_OUTPUT_HANDLE)) && !is_console(GetStdHandle(STD_ERROR_HANDLE)))
    return;
  saved_code_page_ = 0;
  FreeConsole();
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

std::unique_ptr<QrEncoder> make_qr_encoder() {
  return nullptr;
}

}  // namespace tiltaim
