#pragma once
// The frame loop's wait on several sources at once (Windows): every socket a source lists
// (wait_sockets(), by default its wait_descriptor()) is tied to that source's event
// (WSAEventSelect: reading, accepting and the other side closing; writing only when the source
// asks), and one MsgWaitForMultipleObjectsEx sleeps on those events and on this thread's window
// messages together, until one has news, the earliest timer a source asks for is due, or the
// wait's time is up. After every wake each source handles what it has; the wait ends early once a
// source handled events that count (network messages).
// The sockets are tied anew before each sleep and untied after it: a socket's news that is already
// there signals at once, so the wait is level-triggered like a poll, and between waits a socket
// is free for its owner's own WSAEventSelect (libwebsockets makes its own on every change).
// Supports: up to 63 sources with sockets (one wait slot is the message queue's), any number of
// sockets each, sockets that change between waits. A source's sockets are SOCKETs; a window has
// none, since its news are the thread's messages. Does not: wake for the console's keys (the
// terminal source is read once a frame).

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
  std::vector<void*> events_;  // one WSAEVENT per source with sockets, made as needed
  long wakes_ = 0;
};

}  // namespace tiltaim
