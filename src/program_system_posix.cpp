/*
 * Turns SIGINT and SIGTERM into a flag that StopRequests reads back; the console steps do nothing
 * here.
 */
#include <csignal>

#include "program_system.h"

namespace tiltaim {
namespace {

// A signal handler may portably write only such a flag, so saving and closing must happen outside
// it.
volatile std::sig_atomic_t g_stop_requested = 0;

void request_stop(int) {
  g_stop_requested = 1;
}

}  // namespace

ProgramConsole::ProgramConsole() = default;
ProgramConsole::~ProgramConsole() = default;
void ProgramConsole::hide_if_own() {}
void ProgramConsole::window_opened(bool) {}
void ProgramConsole::keep_open_if_own(const StopRequests&) {}

StopRequests::StopRequests() {
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
}

// Neither the handlers nor the flag are reset: a stop, once requested, stays requested.
StopRequests::~StopRequests() = default;

bool StopRequests::requested() const {
  return g_stop_requested != 0;
}

bool StopRequests::closing() const {
  return false;
}

}  // namespace tiltaim
