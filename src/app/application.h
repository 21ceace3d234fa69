#pragma once
// Runs one role of the application on the services installed in platform(): builds the runtime,
// registers scenes and script operations, loads the boot scene and drives the frame loop.

#include <functional>
#include <vector>

#include "app/command_line.h"

namespace tiltaim {

class Runtime;

struct ApplicationHooks {
  // Waits up to the given seconds for outside events, dispatching them (the network service).
  std::function<void(double)> wait;
  // Input backends that feed the input model, run at the start of every frame before the input
  // begins its frame, so what they read counts in this frame (terminal keys).
  std::vector<std::function<void()>> feed_input;
  // Backend polls run at the start of every frame, after the input began its frame (discovery,
  // sensors, preferences).
  std::vector<std::function<void()>> before_frame;
  // Run once the runtime exists and scenes are registered, before the boot scene loads.
  std::function<void(Runtime&)> on_runtime_ready;
};

// Returns the process exit code: 0, 2 for a bad script, kScriptFailedExitCode (1) for a script
// whose wait ran out of time.
int run_application(const Options& options, ApplicationHooks hooks);

}  // namespace tiltaim
