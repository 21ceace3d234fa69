#pragma once
// The frame loop's wait on several sources at once (Windows): every source's socket is tied to an
// event (WSAEventSelect for FD_READ), and one MsgWaitForMultipleObjectsEx sleeps on those events
// and on this thread's window messages together, until one has input, the earliest timer a source
// asks for is due, or the wait's time is up. After every wake each source handles what it has;
// the wait ends early once a source handled events that count (network messages).
// Supports: up to 63 sockets (one wait slot is the message queue's), sockets that change between
// waits. A source's wait_descriptor() is its SOCKET; a window's is -1, since its news are the
// thread's messages. Does not: wake for the console's keys (the terminal source is read once a
// frame).

#include <vector>

#include "core/wait_source.h"

namespace tiltaim {

class MessageWait {
 public:
  MessageWait();
  ~MessageWait();
  MessageWait(const MessageWait&) = delete;
  MessageWait& operator=(const MessageWait&) = delete;

  // NOTE: a source must outlive the wait or be removed before it is destroyed.
  void add(WaitSource& source) { sources_.push_back(&source); }
  void remove(const WaitSource& source);

  // Waits up to timeout_s; returns the number of counting events handled (0 when the time ran
  // out without any).
  int wait(double timeout_s);

  // How many times the wait woke from the kernel since it was made (for tests).
  long wakes() const { return wakes_; }

 private:
  int dispatch_all();

  std::vector<WaitSource*> sources_;
  std::vector<void*> events_;  // one WSAEVENT per socket slot, made as needed
  long wakes_ = 0;
};

}  // namespace tiltaim
