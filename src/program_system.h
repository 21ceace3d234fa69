#pragma once
// The operating system's side of the program, beside main: the frame loop's wait, the application
// services, the console and the requests to stop, each the one this system has.
// Part of the program's choice of backends; every other backend main picks itself.
//   POSIX:   DescriptorWait (ppoll), SystemAppServices, SIGINT and SIGTERM.
//   Windows: MessageWait (sockets and window messages in one wait), WindowsAppServices, the
//            console's Ctrl-C, Ctrl-Break and close, UTF-8 console output.

#ifdef _WIN32
#include "platform/windows/message_wait.h"
#include "platform/windows/windows_app_services.h"
#else
#include "platform/posix/descriptor_wait.h"
#include "platform/posix/system_app_services.h"
#endif

namespace tiltaim {

#ifdef _WIN32
using FrameWait = MessageWait;
using HostAppServices = WindowsAppServices;
#else
using FrameWait = DescriptorWait;
using HostAppServices = SystemAppServices;
#endif

class StopRequests;

// The console the program prints to, from before the first line to the end. On Windows its output
// code page is UTF-8 while the program runs (the program's strings are UTF-8) and given back at
// the end, as the console is its parent's too.
class ProgramConsole {
 public:
  ProgramConsole();
  ~ProgramConsole();
  ProgramConsole(const ProgramConsole&) = delete;
  ProgramConsole& operator=(const ProgramConsole&) = delete;

  // Before the window opens: a console the system made for this process alone (a start from the
  // Start menu or Explorer, not from a command prompt, a script or Wine) is hidden at once, so it
  // hardly shows. Nothing elsewhere.
  void hide_if_own();
  // Once the window is open, that console is let go of, so no empty console window stays beside
  // the program's; when the window could not open, it shows again with what the program says.
  void window_opened(bool opened);
  // At the end: a console the system made for this process alone, still held (no window was
  // opened, as when tiltaim.exe is started from Explorer without a role), stays open until Enter
  // is pressed, so its last lines can be read; not when the console itself is closing.
  // Nothing elsewhere.
  void keep_open_if_own(const StopRequests& stop);

 private:
#ifdef _WIN32
  unsigned saved_code_page_ = 0;  // the console's output code page before; 0: none
  bool hidden_ = false;           // hide_if_own hid it
#endif
};

// Ctrl-C, a polite kill (SIGTERM) or the console window's close ask the program to stop at its
// next frame, so pending preferences are saved and connections are closed cleanly. One per
// process.
class StopRequests {
 public:
  StopRequests();
  // On Windows the system ends a process soon after its console closes: the close waits (a few
  // seconds at most) until this is destroyed, so make it before and end it after everything that
  // saves.
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  bool requested() const;
  // The console window is closing (Windows), or the session ends: nothing may wait any more.
  bool closing() const;
};

}  // namespace tiltaim
