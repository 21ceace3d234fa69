#include "platform/websocket/lws_event_loop.h"

// Winsock first: windows.h alone brings in the old Winsock.
#include <winsock2.h>

#include <windows.h>

// After Winsock, whose socket type and FD_ bits it uses for its poll entries.
#include <libwebsockets.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/log.h"
#include "core/monotonic_clock.h"

namespace tiltaim {
namespace {

// The longest run_once() asks to sleep for libwebsockets' sake, ms: its timer list empties out
// when no connection is open, and the library then says "due now", which a keeper timer this far
// ahead prevents.
constexpr int kLongestSleepMs = 60000;
constexpr lws_usec_t kKeeperUs = 3600ll * LWS_US_PER_SEC;
// Turns of the library's forced service (data TLS already read, which no socket will announce)
// before the loop looks at the sockets again.
constexpr int kForcedTurns = 4;

void log_emit(int level, const char* line) {
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (level & LLL_ERR)
    log_warning("web listener: " + text);
  else
    log_info("web listener: " + text);
}

}  // namespace

struct LwsEventLoop::State {
  bool winsock = false;
  // Every socket of the context and what libwebsockets waits for on it (LWS_POLLIN and
  // LWS_POLLOUT, which are Winsock's FD_ bits here).
  std::vector<lws_pollfd> sockets;
  lws_sorted_usec_list_t keeper{};
  lws_context* keeper_context = nullptr;
  double run_by_s = 0.0;  // monotonic time by which run_once() must run again
};

namespace {

// The keeper comes due once an hour and sets itself again.
void keep_timer(lws_sorted_usec_list_t* keeper) {
  auto* state = lws_container_of(keeper, LwsEventLoop::State, keeper);
  if (state->keeper_context)
    lws_sul_schedule(state->keeper_context, 0, keeper, keep_timer, kKeeperUs);
}

short poll_events(short lws_events) {
  short events = 0;
  if (lws_events & LWS_POLLIN) events |= POLLRDNORM;
  if (lws_events & LWS_POLLOUT) events |= POLLWRNORM;
  return events;
}

short lws_revents(short poll_revents, short lws_events) {
  short revents = 0;
  if (poll_revents & (POLLRDNORM | POLLRDBAND)) revents |= lws_events & LWS_POLLIN;
  if (poll_revents & POLLWRNORM) revents |= lws_events & LWS_POLLOUT;
  if (poll_revents & (POLLHUP | POLLERR)) revents |= LWS_POLLHUP;
  return revents;
}

}  // namespace

LwsEventLoop::LwsEventLoop() : state_(std::make_unique<State>()) {
  lws_set_log_level(LLL_ERR | LLL_WARN, log_emit);
  // Winsock for the transports' own socket calls before the context exists (libwebsockets starts
  // it again for itself; the starts are counted).
  WSADATA data;
  state_->winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  started_ = state_->winsock;
}

LwsEventLoop::~LwsEventLoop() {
  destroy_context();
  if (state_->winsock) WSACleanup();
}

void LwsEventLoop::prepare(lws_context_creation_info& info) {
  info.pcontext = &alive_;
}

bool LwsEventLoop::on_socket_change(int reason, const void* in) {
  const auto* change = static_cast<const lws_pollargs*>(in);
  std::vector<lws_pollfd>& sockets = state_->sockets;
  const auto entry = [&]() {
    return std::find_if(sockets.begin(), sockets.end(),
                        [&](const lws_pollfd& s) { return s.fd == change->fd; });
  };
  switch (reason) {
    case LWS_CALLBACK_ADD_POLL_FD:
      if (auto it = entry(); it != sockets.end())
        it->events = static_cast<SHORT>(change->events);
      else
        sockets.push_back({change->fd, static_cast<SHORT>(change->events), 0, 0});
      return true;
    case LWS_CALLBACK_DEL_POLL_FD:
      if (auto it = entry(); it != sockets.end()) sockets.erase(it);
      return true;
    case LWS_CALLBACK_CHANGE_MODE_POLL_FD:
      if (auto it = entry(); it != sockets.end()) it->events = static_cast<SHORT>(change->events);
      return true;
    case LWS_CALLBACK_LOCK_POLL:
    case LWS_CALLBACK_UNLOCK_POLL:
      return true;  // one thread: nothing to lock
    default:
      return false;
  }
}

void LwsEventLoop::adopt(lws_context* context) {
  if (!context) tainted_ = true;
  context_ = context;
  alive_ = context;
  if (!context) return;
  state_->keeper_context = context;
  lws_sul_schedule(context, 0, &state_->keeper, keep_timer, kKeeperUs);
  state_->run_by_s = 0.0;
}

void LwsEventLoop::destroy_context() {
  if (!context_) return;
  lws_sul_cancel(&state_->keeper);
  lws_context_destroy(context_);
  // Without an event library the context goes in one call; a second finishes it should this
  // libwebsockets leave a part for later, and is never made on a context that is gone.
  if (alive_) lws_context_destroy(context_);
  context_ = nullptr;
  alive_ = nullptr;
  state_->keeper_context = nullptr;
  state_->sockets.clear();
}

void LwsEventLoop::run_once() {
  if (!context_ || tainted_) return;
  std::vector<lws_pollfd>& sockets = state_->sockets;
  if (!sockets.empty()) {
    std::vector<WSAPOLLFD> polled(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i)
      polled[i] = {sockets[i].fd, poll_events(sockets[i].events), 0};
    if (WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), 0) > 0) {
      for (const WSAPOLLFD& ready : polled) {
        if (ready.revents == 0 || (ready.revents & POLLNVAL)) continue;
        // An earlier one's service may have closed this socket or changed what it waits for.
        auto it = std::find_if(sockets.begin(), sockets.end(),
                               [&](const lws_pollfd& s) { return s.fd == ready.fd; });
        if (it == sockets.end()) continue;
        lws_pollfd serviced = *it;
        serviced.revents = lws_revents(ready.revents, it->events);
        if (serviced.revents == 0) continue;
        if (lws_service_fd(context_, &serviced) < 0 || !context_) return;
      }
    }
  }
  // Timers that are due run inside; what is left is the time to the next one, or 0 when a
  // connection has work that no socket will announce.
  int next_ms = lws_service_adjust_timeout(context_, kLongestSleepMs, 0);
  for (int turn = 0; turn < kForcedTurns && next_ms == 0; ++turn) {
    lws_service_tsi(context_, -1, 0);
    next_ms = lws_service_adjust_timeout(context_, kLongestSleepMs, 0);
  }
  // Still 0: a timer due within the millisecond, or forced work that takes more turns; a
  // millisecond's sleep lets the sockets have their turn meanwhile.
  state_->run_by_s = monotonic_now_s() + std::max(next_ms, 1) / 1000.0;
}

void LwsEventLoop::wait_and_run(double max_s) {
  if (!context_ || tainted_) return;
  const double wait_s = std::min(std::max(0.0, max_s), wake_within_s());
  const INT wait_ms = static_cast<INT>(std::ceil(wait_s * 1000.0));
  std::vector<WSAPOLLFD> polled;
  for (const lws_pollfd& s : state_->sockets) polled.push_back({s.fd, poll_events(s.events), 0});
  if (polled.empty())
    SleepEx(static_cast<DWORD>(wait_ms), FALSE);
  else
    (void)WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), wait_ms);
  run_once();
}

int LwsEventLoop::descriptor() const {
  return -1;
}

void LwsEventLoop::wait_sockets(std::vector<WaitSocket>& sockets) const {
  if (!context_ || tainted_) return;
  for (const lws_pollfd& s : state_->sockets)
    sockets.push_back({static_cast<std::intptr_t>(s.fd), (s.events & LWS_POLLIN) != 0,
                       (s.events & LWS_POLLOUT) != 0});
}

double LwsEventLoop::wake_within_s() const {
  if (!context_ || tainted_) return std::numeric_limits<double>::infinity();
  return std::max(0.0, state_->run_by_s - monotonic_now_s());
}

}  // namespace tiltaim
