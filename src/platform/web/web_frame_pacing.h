#pragma once
// How the page's frame loop waits. A page must give the browser back its thread between frames,
// so the program is built with Asyncify and these waits suspend it: after each frame it sleeps
// until the browser's next animation frame (the display's rate), and network messages that
// arrive meanwhile are dispatched as they come, as the native wait does, so a position acts at
// once and never waits for a frame.

namespace tiltaim {

class NetworkLayer;

// Sleeps until the next animation frame, dispatching the network's news as they arrive. A
// hidden page, which gets no animation frames, wakes every kHiddenFrameMs instead.
inline constexpr int kHiddenFrameMs = 100;
void sleep_until_next_frame(NetworkLayer& network);

// The frame loop's own wait: up to `timeout_s` for network news, dispatching them.
void wait_for_network(NetworkLayer& network, double timeout_s);

}  // namespace tiltaim
