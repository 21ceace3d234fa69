#include "platform/web/web_frame_pacing.h"

#include <cmath>

#include "core/log.h"
#include "core/net/network.h"
#include "platform/web/web_imports.h"

namespace tiltaim {

namespace {

void dispatch(NetworkLayer& network) {
  try {
    network.dispatch();
  } catch (const std::exception& e) {
    log_error(std::string("network dispatch: ") + e.what());
  }
}

}  // namespace

void sleep_until_next_frame(NetworkLayer& network) {
  if (tiltaim_ws_pending()) dispatch(network);
  while (tiltaim_sleep_until_frame(kHiddenFrameMs)) dispatch(network);
  // The transport's own timers (a connection attempt's deadline) are looked at every frame.
  dispatch(network);
}

void wait_for_network(NetworkLayer& network, double timeout_s) {
  const int ms = static_cast<int>(std::ceil(timeout_s * 1000));
  if (ms <= 0 || tiltaim_sleep_ms(ms)) dispatch(network);
}

}  // namespace tiltaim
