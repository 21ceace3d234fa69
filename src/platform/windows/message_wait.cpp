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
constexpr std::size_t kMaxSources = MAXIMUM_WAIT_OBJECTS - 1;

long network_events(const WaitSocket& socket) {
  long events = FD_CLOSE;
  if (socket.read) events |= FD_READ | FD_ACCEPT;
  if (socket.write) events |= FD_WRITE | FD_CONNECT;  // a connection made is room to write
  return events;
}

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
  std::vector<WaitSocket> sockets;
  // What arrived before the wait began is handled first, without sleeping.
  int handled = dispatch_all();
  while (handled == 0) {
    const double left = deadline - monotonic_now_s();
    if (left <= 0.0) break;
    double sleep_s = left;
    sockets.clear();
    std::size_t slots = 0;
    for (const WaitSource* s : sources_) {
      sleep_s = std::min(sleep_s, std::max(0.0, s->wake_within_s()));
      if (slots == kMaxSources) continue;
      const std::size_t first = sockets.size();
      s->wait_sockets(sockets);
      if (sockets.size() == first) continue;
      if (events_.size() == slots) events_.push_back(WSACreateEvent());
      const auto event = static_cast<WSAEVENT>(events_[slots++]);
      WSAResetEvent(event);
      // Selecting again records what is already there (data waiting, a connection to accept,
      // room to write), which signals the event at once.
      for (std::size_t i = first; i < sockets.size(); ++i)
        WSAEventSelect(static_cast<SOCKET>(sockets[i].socket), event, network_events(sockets[i]));
    }
    // Whole milliseconds, rounded up, so a timer due in 0.4 ms is not a busy spin of zero waits.
    const DWORD sleep_ms = static_cast<DWORD>(std::ceil(sleep_s * 1000.0));
    // MWMO_INPUTAVAILABLE: messages already in the queue but not yet read also wake it.
    (void)MsgWaitForMultipleObjectsEx(static_cast<DWORD>(slots),
                                      reinterpret_cast<HANDLE*>(events_.data()), sleep_ms,
                                      QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The sockets stay non-blocking, as their owners made them.
    for (const WaitSocket& s : sockets) WSAEventSelect(static_cast<SOCKET>(s.socket), nullptr, 0);
    ++wakes_;
    handled = dispatch_all();
  }
  return handled;
}

}  // namespace tiltaim
