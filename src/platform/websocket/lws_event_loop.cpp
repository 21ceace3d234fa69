#include "platform/websocket/lws_event_loop.h"

#include <libwebsockets.h>
#include <poll.h>
#include <uv.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/monotonic_clock.h"

namespace tiltaim {

struct LwsEventLoop::State {
  uv_loop_t loop{};
  void* foreign_loops[1] = {nullptr};
};

namespace {

// libwebsockets' own log lines go to ours, warnings and errors only.
void log_emit(int level, const char* line) {
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (level & LLL_ERR)
    log_warning("web listener: " + text);
  else
    log_info("web listener: " + text);
}

}  // namespace

LwsEventLoop::LwsEventLoop() : state_(std::make_unique<State>()) {
  lws_set_log_level(LLL_ERR | LLL_WARN, log_emit);
  started_ = uv_loop_init(&state_->loop) == 0;
  state_->foreign_loops[0] = &state_->loop;
}

LwsEventLoop::~LwsEventLoop() {
  destroy_context();
  if (!started_) return;
  if (tainted_) {
    // A context that failed to start can leave handles on the loop that point into memory
    // libwebsockets already freed: neither closed nor run, such a loop is kept aside for the
    // rest of the process (a few hundred bytes, once per failed start).
    static std::vector<std::unique_ptr<State>> kept_aside;
    kept_aside.push_back(std::move(state_));
    return;
  }
  // libwebsockets closed its handles with its context; a few turns let their close callbacks run.
  for (int turn = 0; turn < 8 && uv_loop_alive(&state_->loop); ++turn)
    uv_run(&state_->loop, UV_RUN_NOWAIT);
  if (uv_loop_close(&state_->loop) != 0) (void)state_.release();
}

void LwsEventLoop::prepare(lws_context_creation_info& info) {
  info.options |= LWS_SERVER_OPTION_LIBUV;
  info.foreign_loops = state_->foreign_loops;
  info.pcontext = &alive_;
}

// libuv watches the sockets itself.
bool LwsEventLoop::on_socket_change(int, const void*) {
  return false;
}

void LwsEventLoop::adopt(lws_context* context) {
  if (!context) tainted_ = true;
  context_ = context;
  alive_ = context;
}

void LwsEventLoop::destroy_context() {
  if (!context_) return;
  lws_context_destroy(context_);
  if (tainted_) {
    // Its loop is not run again (see the destructor); what it still holds stays with it.
    context_ = nullptr;
    alive_ = nullptr;
    return;
  }
  // Its handles close on the loop's next turns; then (in this libwebsockets) a second call
  // frees what is left and says so through the marker. A context that is already gone has
  // cleared the marker, so the second call never reaches freed memory.
  const double deadline = monotonic_now_s() + 2.0;
  while (alive_ && uv_loop_alive(&state_->loop) && monotonic_now_s() < deadline)
    wait_and_run(0.001);
  if (alive_) lws_context_destroy(context_);
  context_ = nullptr;
  alive_ = nullptr;
}

void LwsEventLoop::run_once() {
  if (started_) uv_run(&state_->loop, UV_RUN_NOWAIT);
}

void LwsEventLoop::wait_and_run(double max_s) {
  if (!started_) return;
  const double wait_s = std::min(std::max(0.0, max_s), wake_within_s());
  pollfd watched{descriptor(), POLLIN, 0};
  (void)poll(&watched, 1, static_cast<int>(std::ceil(wait_s * 1000.0)));
  run_once();
}

int LwsEventLoop::descriptor() const {
  return started_ ? uv_backend_fd(&state_->loop) : -1;
}

void LwsEventLoop::wait_sockets(std::vector<WaitSocket>& sockets) const {
  if (const int fd = descriptor(); fd >= 0) sockets.push_back({fd, true, false});
}

double LwsEventLoop::wake_within_s() const {
  if (!started_) return std::numeric_limits<double>::infinity();
  const int ms = uv_backend_timeout(&state_->loop);
  return ms < 0 ? std::numeric_limits<double>::infinity() : ms / 1000.0;
}

}  // namespace tiltaim
