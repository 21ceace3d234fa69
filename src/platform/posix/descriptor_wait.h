#pragma once
// The frame loop's wait on several sources at once (POSIX): one ppoll over every source's
// descriptor, woken by whichever has input first, by the earliest timer a source asks for, or by
// the end of the wait. After every wake each source handles what it has; the wait ends early
// once a source handled events that count (network messages), so they are dispatched the moment
// they arrive whatever else is waited on.
// Supports: any number of sources, descriptors that change between waits (a socket reopened).
// Does not: wake for input a source buffered in user space without its descriptor showing it
// (such input waits for the next frame, where the source's own per-frame poll takes it).

#include <vector>

#include "core/wait_source.h"

namespace tiltaim {

class DescriptorWait {
 public:
  // NOTE: a source must outlive the wait or be removed before it is destroyed.
  void add(WaitSource& source) { sources_.push_back(&source); }
  void remove(const WaitSource& source);

  // Waits up to timeout_s; returns the number of counting events handled (0 when the time ran
  // out without any).
  int wait(double timeout_s);

  // How many times the wait woke from the kernel since it was made (for tests and benchmarks).
  long wakes() const { return wakes_; }

 private:
  int dispatch_all();

  std::vector<WaitSource*> sources_;
  long wakes_ = 0;
};

}  // namespace tiltaim
