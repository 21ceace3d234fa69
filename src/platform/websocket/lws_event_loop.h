#pragma once
// A libuv loop for libwebsockets to run on, driven from the frame loop: its one descriptor
// (the loop's epoll) turns readable when any of its sockets has news, and run_once() handles
// what is there without blocking. Owns the loop and, once given, the context on it, whose
// destruction libwebsockets finishes asynchronously on the loop's later turns.

#include <memory>

struct lws_context;
struct uv_loop_s;

namespace tiltaim {

class LwsEventLoop {
 public:
  LwsEventLoop();  // check ok(): a loop that could not start has no descriptor
  ~LwsEventLoop();
  LwsEventLoop(const LwsEventLoop&) = delete;
  LwsEventLoop& operator=(const LwsEventLoop&) = delete;

  bool ok() const { return started_; }
  // For lws_context_creation_info::foreign_loops and ::pcontext.
  void** foreign_loops() { return foreign_loops_; }
  lws_context** alive_marker() { return &alive_; }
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
  int descriptor() const;
  double wake_within_s() const;

 private:
  struct Uv;
  std::unique_ptr<Uv> uv_;
  bool started_ = false;
  void* foreign_loops_[1] = {nullptr};
  lws_context* context_ = nullptr;
  lws_context* alive_ = nullptr;  // libwebsockets writes nullptr here once destroyed
  bool tainted_ = false;          // a context failed to start on it
};

}  // namespace tiltaim
