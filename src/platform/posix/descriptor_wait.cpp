#include "platform/posix/descriptor_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include "core/monotonic_clock.h"

namespace tiltaim {

void DescriptorWait::remove(const WaitSource& source) {
  std::erase(sources_, &source);
}

int DescriptorWait::dispatch_all() {
  int handled = 0;
  for (WaitSource* s : sources_) handled += s->dispatch();
  return handled;
}

int DescriptorWait::wait(double timeout_s) {
  const double deadline = monotonic_now_s() + std::max(0.0, timeout_s);
  std::vector<pollfd> descriptors;
  descriptors.reserve(sources_.size());
  // What arrived before the wait began is handled first, without sleeping.
  int handled = dispatch_all();
  while (handled == 0) {
    const double left = deadline - monotonic_now_s();
    if (left <= 0.0) break;
    double sleep_s = left;
    descriptors.clear();
    for (const WaitSource* s : sources_) {
      sleep_s = std::min(sleep_s, std::max(0.0, s->wake_within_s()));
      if (const int fd = s->wait_descriptor(); fd >= 0) descriptors.push_back({fd, POLLIN, 0});
    }
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(sleep_s);
    timeout.tv_nsec = static_cast<long>((sleep_s - std::floor(sleep_s)) * 1e9);
    // An interrupted sleep (a signal) counts as a wake: the loop looks at its sources and goes on.
    (void)ppoll(descriptors.data(), descriptors.size(), &timeout, nullptr);
    ++wakes_;
    handled = dispatch_all();
  }
  return handled;
}

}  // namespace tiltaim
