/*
 * Wires the runtime, scenes, input and loop together, then stays in loop.run() until the program
 * ends. One hook opens each frame: it takes in script steps and fed input, sizes the canvases,
 * then routes pointers and window keys. The hooks in before_frame are registered after it. The
 * platform's window, input and preferences may each be absent, and the steps that need them are
 * then skipped.
 */
#include "app/application.h"

#include <cstdio>
#include <memory>

#include "app/desktop_terminal_lines.h"
#include "app/operation_registry.h"
#include "app/scene_names.h"
#include "app/scenes.h"
#include "app/script.h"
#include "app/window_keys.h"
#include "core/build_role.h"
#include "core/frame_loop.h"
#include "core/input.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/pointer_dispatcher.h"
#include "core/ui/theme.h"
#include "core/window.h"

namespace tiltaim {

int run_application(const Options& options, ApplicationHooks hooks) {
  DesktopTerminalLines terminal_lines;  // made before the runtime whose hook uses it
  Runtime runtime;
  register_scenes(runtime);
  register_all_operations();

  std::unique_ptr<ScriptRunner> script;
  if (!options.script_path.empty()) {
    Result<std::vector<ScriptAction>> parsed = load_script(options.script_path);
    // A bad script ends the run here, before any scene has loaded.
    if (!parsed) {
      std::fprintf(stderr, "tiltaim: bad script: %s\n", parsed.error().message.c_str());
      return 2;
    }
    script = std::make_unique<ScriptRunner>(std::move(*parsed));
  }

  // Scripted and backend input is queued first so that it takes effect in the frame that begins
  // now. The canvases take the window's size before the pointers are routed to the widgets.
  PointerDispatcher pointers(runtime);
  // Holds references to locals of this function, which outlive the loop that calls it.
  runtime.add_pre_frame_hook([&] {
    if (script) script->run_due(runtime);
    for (auto& feed : hooks.feed_input) feed();
    if (const Window* window = platform().window) {
      apply_canvas_sizes(runtime, window->size_px(), theme::of(build_role()).canvas);
      // 10 pixels at scale 1, 20 at scale 2; set every frame so it follows a changed scale.
      pointers.drag_threshold_px = 10.0f * window->dpi_scale();
    }
    if (Input* input = platform().input) {
      input->begin_frame();
      pointers.dispatch(input->pointer_events());
      handle_window_keys(runtime, *input, pointers);
    }
  });
  for (auto& hook : hooks.before_frame) runtime.add_pre_frame_hook(hook);
  if (build_role() == BuildRole::Desktop)
    runtime.add_post_update_hook([&] { terminal_lines.update(runtime); });
  if (hooks.on_runtime_ready) hooks.on_runtime_ready(runtime);

  runtime.load_scene_now(kSceneBoot);
  FrameLoopConfig loop_config;
  loop_config.fps = options.fps;
  loop_config.run_for_s = options.run_for_s;
  FrameLoop loop(runtime, loop_config, hooks.wait);
  const int code = loop.run();
  // Runs whatever code the loop returned, so a failed script also leaves its preferences written.
  if (Preferences* prefs = platform().prefs) prefs->flush();
  log_info("frames: " + std::to_string(loop.stats().frames) + " in " +
           std::to_string(loop.stats().elapsed_s) + " s");
  return code;
}

}  // namespace tiltaim
