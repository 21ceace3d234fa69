#include <windows.h>
// After windows.h, which it needs.
#include <io.h>

#include <algorithm>

#include "platform/headless/terminal_input.h"
#include "platform/windows/wide_text.h"

namespace tiltaim {

TerminalInput::TerminalInput(int input_fd) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(input_fd));
  // A program started without the C runtime's standard streams (a window program that attached
  // to its parent's console) still has the process's own input handle.
  if ((handle == INVALID_HANDLE_VALUE || handle == nullptr) && input_fd == 0)
    handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;  // Ended: nothing to read
  handle_ = handle;
  DWORD mode = 0;
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      // A console; another character device (NUL) has nobody behind it.
      if (GetConsoleMode(handle, &mode)) {
        kind_ = Kind::Console;
        echo_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
      }
      break;
    case FILE_TYPE_PIPE:
      kind_ = Kind::Pipe;
      break;
    case FILE_TYPE_DISK:
      kind_ = Kind::File;
      break;
    default:
      break;
  }
}

TerminalInput::~TerminalInput() {
  if (echo_ != nullptr && echo_ != INVALID_HANDLE_VALUE) CloseHandle(echo_);
}

bool TerminalInput::read_available(std::string& out) {
  bool open = false;
  switch (kind_) {
    case Kind::Console:
      open = read_console(out);
      break;
    case Kind::Pipe:
      open = read_pipe(out);
      break;
    case Kind::File:
      open = read_file(out);
      break;
    case Kind::Ended:
      return false;
  }
  if (!open) kind_ = Kind::Ended;
  return open;
}

bool TerminalInput::read_console(std::string& out) {
  // The console's own line editing and echo happen only inside a read that waits for Enter, so
  // the keys are taken one by one as they wait and the line is echoed and edited here.
  const auto echo = [this](std::wstring_view text) {
    if (echo_ == nullptr || echo_ == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteConsoleW(echo_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  };
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(handle_, &waiting)) return false;
    if (waiting == 0) return true;
    INPUT_RECORD records[64];
    DWORD read = 0;
    if (!ReadConsoleInputW(handle_, records, std::min<DWORD>(waiting, 64), &read)) return false;
    for (DWORD i = 0; i < read; ++i) {
      // Mouse, focus and resize events, and key releases, type nothing.
      if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
      const wchar_t c = records[i].Event.KeyEvent.uChar.UnicodeChar;
      for (WORD repeat = 0; repeat < std::max<WORD>(records[i].Event.KeyEvent.wRepeatCount, 1);
           ++repeat) {
        if (c == L'\r' || c == L'\n') {
          echo(L"\r\n");
          out += utf8_from_wide(line_) + "\n";
          line_.clear();
        } else if (c == L'\b') {
          if (line_.empty()) continue;
          // A character beyond the first plane is two UTF-16 units.
          const bool pair = line_.size() >= 2 && IS_LOW_SURROGATE(line_.back()) &&
                            IS_HIGH_SURROGATE(line_[line_.size() - 2]);
          line_.resize(line_.size() - (pair ? 2 : 1));
          echo(L"\b \b");
        } else if (c >= L' ') {
          line_ += c;
          echo({&c, 1});
        }
      }
    }
  }
}

bool TerminalInput::read_pipe(std::string& out) {
  for (;;) {
    DWORD available = 0;
    // Fails once the writer has closed its end (ERROR_BROKEN_PIPE) and nothing is left, and on
    // a pipe that cannot be peeked (ERROR_NOT_SUPPORTED: Wine's view of a Unix pipe), whose read
    // could wait for ever; either way no answer can come through it.
    if (!PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    char buffer[256];
    DWORD read = 0;
    if (!ReadFile(handle_, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) ||
        read == 0)
      return false;
    out.append(buffer, read);
  }
}

bool TerminalInput::read_file(std::string& out) {
  // A file is read whole at once: a read of a file never waits for a writer.
  for (;;) {
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(handle_, buffer, sizeof buffer, &read, nullptr) || read == 0) return false;
    out.append(buffer, read);
  }
}

}  // namespace tiltaim
