// The phone's page: the phone role in the browser, and the only place on the web that picks
// backends. The page's glue (platform/web/page.js) starts it once the font has loaded, with the
// arguments it read from the page's address: the role, the orientation source ("motion" when
// the browser gives orientation, else "emulated"), --verbose.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/scene_names.h"
#include "app/script.h"
#include "connection/announced_pairing.h"
#include "connection/network_player_register.h"
#include "connection/trusted_devices.h"
#include "core/build_role.h"
#include "core/input.h"
#include "core/log.h"
#include "core/net/network.h"
#include "core/physics/physics_step.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/screen_layout.h"
#include "link/client_cursor.h"
#include "platform/headless/headless_display.h"
#include "platform/sensors/head_tracking_factory.h"
#include "platform/sensors/source_head_tracking.h"
#include "platform/sodium/sodium_crypto.h"
#include "platform/web/local_storage_preferences.h"
#include "platform/web/web_app_services.h"
#include "platform/web/web_discovery.h"
#include "platform/web/web_frame_pacing.h"
#include "platform/web/web_imports.h"
#include "platform/web/web_orientation_source.h"
#include "platform/web/web_socket_transport.h"
#include "platform/web/web_window.h"

using namespace tiltaim;

namespace {

// Scripts handed over by the page (window.tiltaimScript, ?script=URL), run from the next frame.
std::vector<std::unique_ptr<ScriptRunner>> g_scripts;
std::vector<std::string> g_pending_scripts;

}  // namespace

// Called by the page with a script's text; its errors go to the console.
extern "C" EMSCRIPTEN_KEEPALIVE void tiltaim_run_script(const char* text) {
  g_pending_scripts.emplace_back(text);
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Result<CommandLine> parsed = parse_command_line(args);
  if (!parsed) {
    std::fprintf(stderr, "tiltaim: %s\n", parsed.error().message.c_str());
    return 2;
  }
  Options options = parsed->options;
  options.role = BuildRole::Phone;
  set_log_verbose(options.verbose);
  set_build_role(options.role);

  LocalStoragePreferences prefs("tiltaim.phone");
  Result<SodiumCrypto> crypto = SodiumCrypto::create();
  if (!crypto) {
    std::fprintf(stderr, "tiltaim: %s\n", crypto.error().message.c_str());
    return 2;
  }
  Result<LoadedIdentity> identity =
      load_or_create_stored_identity("tiltaim.phone.identity", *crypto);
  if (!identity) {
    std::fprintf(stderr, "tiltaim: %s\n", identity.error().message.c_str());
    return 2;
  }
  TrustedDevices trusted(prefs, TrustedList::Desktops);

  Input input;
  WebAppServices app;
  WebDiscovery discovery;
  discovery.set_pairing_check(pairing_check_for(trusted));
  HeadlessDisplay display({options.display_width_px, options.display_height_px});
  WebWindow window;
  display.attach_window(&window);

  // The browser's orientation when it gives one, else the emulated phone (mouse and keys).
  std::unique_ptr<HeadTracking> head_tracking;
  if (options.orientation == "motion") {
    head_tracking = std::make_unique<SourceHeadTracking>(std::make_unique<WebOrientationSource>());
  } else {
    Result<std::unique_ptr<HeadTracking>> made = make_head_tracking(options.orientation);
    if (!made) {
      std::fprintf(stderr, "tiltaim: %s\n", made.error().message.c_str());
      return 2;
    }
    head_tracking = std::move(*made);
  }

  NetworkConfig network_config;
  network_config.timeout_max_ms =
      std::max(network_config.timeout_min_ms,
               static_cast<std::uint32_t>(options.connect_timeout_s * 1000.0));
  network_config.player_template = [](GameObject& player) {
    player.add_component<NetworkPlayerRegister>();
    player.add_component<ClientCursor>();
  };
  network_config.connected_scene = kSceneGame;
  network_config.offline_scene = kSceneLobby;
  network_config.crypto = &*crypto;
  network_config.identity = identity->keys;
  network_config.trust = &trusted;
  network_config.device_name = app.device_name();
  NetworkLayer network(std::make_unique<WebSocketTransport>(), network_config);

  FixedScreenLayout given_screen(options.display_width_px, options.display_height_px);

  Platform services;
  services.prefs = &prefs;
  services.screen_layout = &given_screen;
  services.input = &input;
  services.app = &app;
  services.display = &display;
  services.window = &window;
  services.text_measurer = &window.text_measurer();
  services.discovery = &discovery;
  services.network = &network;
  services.head_tracking = head_tracking.get();
  ScopedPlatform scoped(services);

  // Frames follow the browser's animation frames (web_frame_pacing.h), so the loop's own rate
  // only bounds them.
  options.fps = 1000;
  Runtime* running = nullptr;
  ApplicationHooks hooks;
  hooks.on_runtime_ready = [&](Runtime& runtime) {
    running = &runtime;
    network.attach(runtime);
    runtime.set_physics_step(step_physics);
    // Drawn after the network's flush; then the frame waits for the next animation frame.
    runtime.add_post_update_hook([&] {
      window.draw_scene(runtime);
      tiltaim_keep_awake(network.is_client_connected() ? 1 : 0);
      // The user's own quit (the back key on the first screen) leaves the page; a script's
      // failure leaves it open, its reason in the console.
      if (runtime.quit_requested() && runtime.exit_code() == 0) {
        prefs.flush();
        tiltaim_leave_page();
      }
      sleep_until_next_frame(network);
    });
  };
  hooks.wait = [&network](double timeout_s) { wait_for_network(network, timeout_s); };
  hooks.feed_input.push_back([&] {
    // The orientation before this frame's input and scripts: a tap on Calibrate takes the angles
    // the browser last gave, which may have come while the page waited for this frame (the
    // browser sends them only as they change), not those the frame before read.
    head_tracking->poll();
    for (std::string& text : g_pending_scripts) {
      Result<std::vector<ScriptAction>> actions = parse_script(text, "page script");
      if (!actions)
        log_error("bad script: " + actions.error().message);
      else
        g_scripts.push_back(std::make_unique<ScriptRunner>(std::move(*actions)));
    }
    g_pending_scripts.clear();
    if (running)
      for (auto& script : g_scripts) {
        if (script->finished()) continue;
        script->run_due(*running);
        // The page's tests wait for this line, as a native test waits for the process to end.
        if (script->finished()) log_notice("page script done");
      }
    window.pump_events(input);
  });
  hooks.before_frame.push_back([&] {
    prefs.poll();
    discovery.poll();
  });
  const int code = run_application(options, std::move(hooks));
  prefs.flush();
  return code;
}
