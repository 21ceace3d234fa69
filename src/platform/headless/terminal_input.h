#pragma once
// What has been typed on standard input (or wherever a descriptor leads), read without ever
// blocking the frame loop: terminal_input.cpp on POSIX (poll, then read),
// terminal_input_windows.cpp on Windows, where a descriptor cannot be polled: a console's key
// events are read as they wait (GetNumberOfConsoleInputEvents, ReadConsoleInputW) and echoed with
// the line edited here (typed characters, Backspace, Enter), a pipe's bytes once PeekNamedPipe
// shows them, a file at once. Supports: a terminal or console, a pipe, a file. Does not: the cursor
// keys or history in the Windows console line (only typing, Backspace and Enter); under Wine, a
// Unix pipe as standard input (Wine cannot peek into it, so it reads as ended); waking the frame
// loop's wait (the input is read once a frame).

#include <string>

namespace tiltaim {

class TerminalInput {
 public:
  // NOTE: `input_fd` is read, never closed, and must stay open while this object lives.
  explicit TerminalInput(int input_fd);
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Appends what has come since the last call to `out`, in UTF-8, and returns at once; a
  // Windows console gives whole lines only (a line being typed stays on its screen). False
  // once the input has ended (its end, a closed pipe, an error): nobody is there to type, and
  // later calls read nothing.
  bool read_available(std::string& out);

 private:
#ifdef _WIN32
  enum class Kind { Console, Pipe, File, Ended };
  bool read_console(std::string& out);
  bool read_pipe(std::string& out);
  bool read_file(std::string& out);

  void* handle_ = nullptr;  // a HANDLE
  void* echo_ = nullptr;    // the console's screen (CONOUT$), where typing is echoed
  Kind kind_ = Kind::Ended;
  std::wstring line_;  // the console line being typed
#else
  int fd_;
  bool ended_ = false;
#endif
};

}  // namespace tiltaim
