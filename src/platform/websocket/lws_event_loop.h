#pragma once
// What libwebsockets runs on, driven from the frame loop's one wait, with no thread of its own.
// Owns the context made on it, whose destruction it finishes.
// Linux (lws_event_loop.cpp): a libuv loop, whose one descriptor (its epoll) turns readable when
// any of its sockets has news; run_once() handles what is there without blocking.
// Windows (lws_event_loop_windows.cpp): libuv runs on completion ports there and has no
// descriptor to wait on, and libwebsockets' own Windows service sleeps in a wait of its own (on
// events it ties to its sockets itself). So libwebsockets keeps its plain service and tells the
// loop through its external-poll callbacks which sockets it has and what each waits for; the
// frame loop's wait watches those sockets with its others (wait_sockets()), and run_once() finds
// which are ready with a poll that does not wait, hands them to lws_service_fd, and runs the
// library's timers and the work it has pending (data TLS already read).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/wait_source.h"

struct lws_context;
struct lws_context_creation_info;

namespace tiltaim {

class LwsEventLoop {
 public:
  LwsEventLoop();  // check ok(): a loop that could not start has nothing to wait on
  ~LwsEventLoop();
  LwsEventLoop(const LwsEventLoop&) = delete;
  LwsEventLoop& operator=(const LwsEventLoop&) = delete;

  bool ok() const { return started_; }
  // Sets what a context made on this loop needs in its creation info: the loop, its options and
  // the marker libwebsockets clears once the context is gone.
  void prepare(lws_context_creation_info& info);
  // For the first protocol's callback, before anything else: libwebsockets' news of its sockets
  // (added, removed, waiting to write or not). True when the reason was one of those; the
  // callback then returns 0.
  bool on_socket_change(int reason, const void* in);
  // The context made on this loop (nullptr: its creation failed); destroyed (and waited for) by
  // destroy_context().
  void adopt(lws_context* context);
  lws_context* context() const { return context_; }
  void destroy_context();
  // The context did not start as asked (libwebsockets made it, but without its listener): its
  // loop may hold handles into memory libwebsockets frees, so it is never run again.
  void taint() { tainted_ = true; }

  void run_once();
  // Sleeps until the loop has news or at most max_s, then handles it.
  void wait_and_run(double max_s);
  int descriptor() const;  // -1 where there is none (Windows)
  void wait_sockets(std::vector<WaitSocket>& sockets) const;
  double wake_within_s() const;

  struct State;  // for the implementation's own callbacks

 private:
  std::unique_ptr<State> state_;
  bool started_ = false;
  lws_context* context_ = nullptr;
  lws_context* alive_ = nullptr;  // libwebsockets writes nullptr here once destroyed
  bool tainted_ = false;          // a context failed to start on it
};

}  // namespace tiltaim
