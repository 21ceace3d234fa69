#pragma once
// Something outside the frame loop that can have news between two frames: the network, the
// window's event queue, the terminal. The frame loop's wait (see the POSIX DescriptorWait)
// sleeps in the kernel until one of them has something or the wait's time is up, whichever
// comes first, and lets each one handle what arrived, so no source adds latency to another
// (a window never delays a position that arrives from the network) and an idle process does not
// poll.

#include <cstdint>
#include <limits>
#include <vector>

namespace tiltaim {

// One socket a wait watches, and for what: a source with several (a web listener's connections)
// lists each.
struct WaitSocket {
  std::intptr_t socket = -1;
  bool read = true;    // input, a connection to accept, or the other side closing
  bool write = false;  // room to write (asked only while something waits to be written)
};

class WaitSource {
 public:
  virtual ~WaitSource() = default;

  // A file descriptor that turns readable when this source has news, or -1 when there is
  // nothing to wait on now (the source is still handled whenever the wait wakes).
  virtual int wait_descriptor() const = 0;
  // Every socket this source has news on, for a wait that watches sockets one by one rather
  // than one descriptor standing for them all (Windows, which has no such descriptor). By
  // default the one wait_descriptor(), for reading.
  virtual void wait_sockets(std::vector<WaitSocket>& sockets) const {
    if (const int fd = wait_descriptor(); fd >= 0) sockets.push_back({fd, true, false});
  }
  // The longest the process may sleep before this source must look again for timers of its
  // own (a retransmission), seconds; infinity when it has none.
  virtual double wake_within_s() const { return std::numeric_limits<double>::infinity(); }
  // Handles what arrived, without blocking. Returns the number of events that should end the
  // wait early (network messages); input that only matters at the next frame counts 0.
  virtual int dispatch() = 0;
};

}  // namespace tiltaim
