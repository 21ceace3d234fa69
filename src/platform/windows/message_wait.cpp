#include "platform/windows/message_wait.h"

// Winsock first: windows.h alone brings in the old Winsock.
#include <winsock2.h>

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "core/monotonic_clock.h"

namespace tiltaim {
namespace {

// MAXIMUM_WAIT_OBJECTS less the slot the message queue takes.
constexpr std::size_t kMaxSockets = MAXIMUM_WAIT_OBJECTS - 1;

}  // namespace

MessageWait::MessageWait() = default;

MessageWait::~MessageWait() {
  for (void* event : events_) WSACloseEvent(static_cast<WSAEVENT>(event));
}

void MessageWait::remove(const WaitSource& source) {
  std::erase(sources_, &source);
}

int MessageWait::dispatch_all() {
  int handled = 0;
  for (WaitSource* s : sources_) handled += s->dispatch();
  return handled;
}

int MessageWait::wait(double timeout_s) {
  const double deadline = monotonic_now_s() + std::max(0.0, timeout_s);
  std::vector<SOCKET> sockets;
  // What arrived before the wait began is handled first, without sleeping.
  int handled = dispatch_all();
  while (handled == 0) {
    const double left = deadline - monotonic_now_s();
    if (left <= 0.0) break;
    double sleep_s = left;
    sockets.clear();
    for (const WaitSource* s : sources_) {
      sleep_s = std::min(sleep_s, std::max(0.0, s->wake_within_s()));
      if (const int fd = s->wait_descriptor(); fd >= 0 && sockets.size() < kMaxSockets)
        sockets.push_back(static_cast<SOCKET>(fd));
    }
    while (events_.size() < sockets.size()) events_.push_back(WSACreateEvent());
    // Selecting FD_READ again signals the event at once when a datagram is already waiting, so
    // the wait is level-triggered like a poll.
    for (std::size_t i = 0; i < sockets.size(); ++i) {
      WSAResetEvent(static_cast<WSAEVENT>(events_[i]));
      WSAEventSelect(sockets[i], static_cast<WSAEVENT>(events_[i]), FD_READ);
    }
    // Whole milliseconds, rounded up, so a timer due in 0.4 ms is not a busy spin of zero waits.
    const DWORD sleep_ms = static_cast<DWORD>(std::ceil(sleep_s * 1000.0));
    // MWMO_INPUTAVAILABLE: messages already in the queue but not yet read also wake it.
    (void)MsgWaitForMultipleObjectsEx(static_cast<DWORD>(sockets.size()),
                                      reinterpret_cast<HANDLE*>(events_.data()), sleep_ms,
                                      QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The sockets stay non-blocking, as their owners made them.
    for (SOCKET s : sockets) WSAEventSelect(s, nullptr, 0);
    ++wakes_;
    handled = dispatch_all();
  }
  return handled;
}

}  // namespace tiltaim
