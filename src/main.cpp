// tiltaim's entry point: parses the command line and picks the backends of this process.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/scene_names.h"
#include "app/trust_commands.h"
#include "connection/announced_pairing.h"
#include "connection/network_player_register.h"
#include "connection/trusted_devices.h"
#include "core/build_role.h"
#include "core/input.h"
#include "core/local_pointer_watch.h"
#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/physics/physics_step.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/screen_layout.h"
#include "core/utf8_path.h"
#include "core/wait_source.h"
#include "desktop/server_cursor_select.h"
#include "desktop_web_page.h"
#include "link/client_cursor.h"
#include "platform/box2d/box2d_physics.h"
#include "platform/bullet/bullet_physics.h"
#include "platform/enet/enet_transport.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/terminal_keys.h"
#include "platform/headless/terminal_pairing_prompt.h"
#include "platform/inject/drm_display_size.h"
#include "platform/inject/injector_factory.h"
#include "platform/lan/ipv4_interfaces.h"
#include "platform/lan/lan_discovery.h"
#include "platform/lan/reachability_cache.h"
#include "platform/prefs/default_preferences_path.h"
#include "platform/prefs/file_preferences.h"
#include "platform/prefs/identity_key_file.h"
#include "platform/qrencode/qrencode_encoder.h"
#include "platform/sdl/sdl_motion_reader.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sensors/head_tracking_factory.h"
#include "platform/sodium/sodium_crypto.h"
#include "program_system.h"

using namespace tiltaim;

namespace {

// The program from its command line to its end; every backend it made is gone when it returns.
int run(int argc, char** argv, const StopRequests& stop, ProgramConsole& console) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Result<CommandLine> parsed = parse_command_line(args);
  if (!parsed) {
    std::fprintf(stderr, "tiltaim: %s\n", parsed.error().message.c_str());
    return 2;
  }
  if (parsed->show_help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (parsed->show_version) {
    std::printf("tiltaim %s\n", TILTAIM_VERSION_TEXT);
    return 0;
  }
  const Options& options = parsed->options;

  set_log_verbose(options.verbose);
  if (!options.log_file.empty())
    if (const VoidResult logging = set_log_file(options.log_file); !logging) {
      std::fprintf(stderr, "tiltaim: %s\n", logging.error().message.c_str());
      return 2;
    }
  set_build_role(options.role);

  FilePreferencesConfig prefs_config;
  prefs_config.path = options.prefs_path.empty() ? default_preferences_path(role_name(options.role))
                                                 : path_from_utf8(options.prefs_path);
  Result<std::unique_ptr<FilePreferences>> opened_prefs = FilePreferences::open(prefs_config);
  if (!opened_prefs) {
    std::fprintf(stderr, "tiltaim: %s\n", opened_prefs.error().message.c_str());
    return 2;
  }
  FilePreferences& prefs = **opened_prefs;

  // This device's identity, in its own key file beside the preferences, and whom it trusts.
  Result<SodiumCrypto> crypto = SodiumCrypto::create();
  if (!crypto) {
    std::fprintf(stderr, "tiltaim: %s\n", crypto.error().message.c_str());
    return 2;
  }
  Result<LoadedIdentity> identity = LoadedIdentity{};
  if (prefs_config.path.empty()) {
    identity = LoadedIdentity{crypto->generate_key_pair(), true};
    log_warning(
        "no preference file, so no identity key file: this device has a new identity "
        "each run and its pairings do not last; give one with --prefs FILE");
  } else {
    identity = load_or_create_identity(identity_key_path_for(prefs_config.path), *crypto);
  }
  if (!identity) {
    std::fprintf(stderr, "tiltaim: %s\n", identity.error().message.c_str());
    return 2;
  }
  TrustedDevices trusted(
      prefs, options.role == BuildRole::Desktop ? TrustedList::Phones : TrustedList::Desktops);
  if (const VoidResult trusting = trust_from_command_line(options, trusted); !trusting) {
    std::fprintf(stderr, "tiltaim: %s\n", trusting.error().message.c_str());
    return 2;
  }
  if (const auto code =
          run_trust_command(options, *crypto, identity->keys.public_key, trusted, stdout)) {
    prefs.flush();
    return *code;
  }

  Input input;
  ReachabilityCache reachability;
  HostAppServices app([&reachability] { return reachability.reachable(); });
  app.set_local_addresses([] { return local_network_addresses(ipv4_interfaces()); });
  LanDiscoveryConfig discovery_config;
  discovery_config.port = static_cast<std::uint16_t>(options.discovery_port);
  discovery_config.broadcast_addresses = options.broadcast_addresses;
  LanDiscovery discovery(discovery_config);
  // A desktop announces its key's fingerprint; a phone marks and keeps the desktops it paired
  // with by it.
  if (options.role == BuildRole::Desktop) {
    if (const VoidResult announced =
            discovery.set_identity_fingerprint(fingerprint_of(*crypto, identity->keys.public_key));
        !announced)
      log_error(announced.error().message);
  } else {
    discovery.set_pairing_check(pairing_check_for(trusted));
  }
  HeadlessDisplay display({options.display_width_px, options.display_height_px});
  const Resolution window_size = options.window_width_px > 0
                                     ? Resolution{options.window_width_px, options.window_height_px}
                                     : default_window_size(build_role());
  HeadlessWindow headless_window(window_size);
  // A window unless asked not to; without a display the program says so and runs headless.
  std::unique_ptr<SdlWindow> sdl_window;
  if (!options.headless) {
    console.hide_if_own();
    SdlWindowConfig window_config;
    window_config.title = "tiltaim " + std::string(role_name(options.role));
    window_config.size = window_size;
    window_config.position = options.window_position;
    Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(window_config);
    if (opened)
      sdl_window = std::move(*opened);
    else
      std::fprintf(stderr, "tiltaim: %s; running headless\n", opened.error().message.c_str());
  }
  console.window_opened(sdl_window != nullptr);
  Window& window = sdl_window ? static_cast<Window&>(*sdl_window) : headless_window;
  display.attach_window(&window);

  // Only the desktop injects; a phone must not create input devices.
  InjectorChoice injector;
  if (options.role == BuildRole::Desktop) {
    InjectorConfig injector_config;
    injector_config.display_px = display.current_resolution();
#ifdef __linux__
    // A uinput pointer spans the real display, as the kernel's DRM connectors tell it.
    if (!options.display_override)
      if (const auto drm = drm_display_size()) injector_config.display_px = *drm;
#endif
    Result<InjectorChoice> made = make_injector(options.injector, injector_config);
    if (!made) {
      std::fprintf(stderr, "tiltaim: %s\n", made.error().message.c_str());
      return 2;
    }
    injector = std::move(*made);
  }

  // Only the phone reads its orientation.
  std::unique_ptr<HeadTracking> head_tracking;
  if (options.role == BuildRole::Phone) {
    HeadTrackingConfig tracking_config;
    tracking_config.motion_readers.push_back(
        {"SDL sensors", []() -> Result<std::unique_ptr<MotionReader>> {
           auto reader = SdlMotionReader::open();
           if (!reader) return reader.error();
           return std::unique_ptr<MotionReader>(std::move(*reader));
         }});
    Result<std::unique_ptr<HeadTracking>> made =
        make_head_tracking(options.orientation, tracking_config);
    if (!made) {
      std::fprintf(stderr, "tiltaim: %s\n", made.error().message.c_str());
      return 2;
    }
    head_tracking = std::move(*made);
  }

  NetworkConfig network_config;
  network_config.port = static_cast<std::uint16_t>(options.port);
  // A connection attempt, and a peer that went silent, give up after about the longest peer
  // timeout.
  network_config.timeout_max_ms =
      std::max(network_config.timeout_min_ms,
               static_cast<std::uint32_t>(options.connect_timeout_s * 1000.0));
  // Both roles build the same player object: the registry entry and the cursor link.
  network_config.player_template = [](GameObject& player) {
    player.add_component<NetworkPlayerRegister>();
    player.add_component<ClientCursor>();
  };
  // Connected, both roles play in "Game"; a phone whose client stops goes back to its "Lobby".
  network_config.connected_scene = kSceneGame;
  network_config.offline_scene = kSceneLobby;
  network_config.crypto = &*crypto;
  network_config.identity = identity->keys;
  network_config.trust = &trusted;
  network_config.device_name = app.device_name();
  network_config.pairing_window_at_start_s = options.pairing_window_s;
  // NOTE: declared before the runtime exists (run_application makes it), so it outlives it.
  // A desktop also serves the page for phones in a browser, beside the game port.
  std::unique_ptr<Transport> transport;
  if (options.role == BuildRole::Desktop) {
    DesktopWebSetup web;
    web.preferences_path = prefs_config.path;
    web.device_name = app.device_name();
    web.local_addresses = app.local_addresses();
    web.announcement = [&discovery] { return discovery.announcement_datagram(); };
    Result<DesktopTransport> made = make_desktop_transport(options, web);
    if (!made) {
      std::fprintf(stderr, "tiltaim: %s\n", made.error().message.c_str());
      return 2;
    }
    transport = std::move(made->transport);
    app.set_web_page(std::move(made->page));
  } else {
    transport = std::make_unique<EnetTransport>();
  }
  NetworkLayer network(std::move(transport), network_config);

  // What the phones aim at: the screen the injector really moves, unless --display says
  // otherwise; a backend that cannot tell (log, none) aims at the display's size.
  FixedScreenLayout given_screen(options.display_width_px, options.display_height_px);
  ScreenLayout* screen_layout = &given_screen;
  if (!options.display_override)
    if (auto* real = dynamic_cast<ScreenLayout*>(injector.injector.get())) screen_layout = real;
  if (options.monitor >= 0) prefs.set_int(ServerCursorSelect::kMonitorKey, options.monitor);

  // The mini-game's play field and its break-up fragments.
  Box2DPhysics physics_2d;
  BulletPhysics physics_3d;

  Platform services;
  services.prefs = &prefs;
  services.screen_layout = screen_layout;
  services.input = &input;
  services.app = &app;
  services.display = &display;
  services.window = &window;
  if (sdl_window) services.text_measurer = &sdl_window->text_measurer();
  services.injector = injector.injector.get();
  services.pointer_watch = dynamic_cast<LocalPointerWatch*>(injector.injector.get());
  services.discovery = &discovery;
  services.network = &network;
  services.head_tracking = head_tracking.get();
  services.physics = &physics_2d;
  services.physics_3d = &physics_3d;
  QrencodeEncoder qr_encoder;
  if (options.role == BuildRole::Desktop) services.qr_encoder = &qr_encoder;
  ScopedPlatform scoped(services);

  ApplicationHooks hooks;
  hooks.on_runtime_ready = [&network, &window, &sdl_window, &stop](Runtime& runtime) {
    network.attach(runtime);
    runtime.set_physics_step(step_physics);
    // Closing the window quits like Ctrl-C: preferences saved, connections closed.
    runtime.add_pre_frame_hook([&runtime, &window, &stop] {
      if (stop.requested() || window.close_requested()) runtime.request_quit(0);
    });
    // Drawn after the network's flush, so a frame's messages never wait for its drawing.
    if (sdl_window) sdl_window->draw_after_each_frame(runtime, &network);
  };
  // The frame loop waits for the next frame on every source at once: network messages are
  // handled as they arrive, whatever else is waited on, and an idle process sleeps in the kernel.
  FrameWait wait;
  wait.add(network);
  // The injector's own events (the local mouse's moves) are read as they come.
  if (auto* injector_events = dynamic_cast<WaitSource*>(injector.injector.get()))
    wait.add(*injector_events);
  hooks.wait = [&wait](double timeout_s) { wait.wait(timeout_s); };
  if (sdl_window) {
    wait.add(*sdl_window);
    hooks.feed_input.push_back([&] { sdl_window->pump_events(input); });
  }
  // Without a window, a phone run in a terminal takes its keys from it: the arrows steer the
  // emulated orientation and Escape is the back key.
  std::optional<TerminalKeys> terminal;
  std::optional<TerminalKeysWait> terminal_wait;
  if (options.role == BuildRole::Phone && !sdl_window) terminal.emplace();
  if (terminal) {
    hooks.feed_input.push_back([&] { terminal->poll(input); });
    wait.add(terminal_wait.emplace(*terminal, input));
  }
  // A desktop without a window asks its user about pairing on its terminal; with one, its
  // dialog asks alone, so that one answer is never given in two places.
  std::optional<TerminalPairingPrompt> pairing_prompt;
  if (options.role == BuildRole::Desktop && !sdl_window)
    pairing_prompt.emplace(network, STDIN_FILENO, stdout);
  hooks.before_frame.push_back([&] {
    if (pairing_prompt) pairing_prompt->poll();
    prefs.poll();
    discovery.poll();
    if (head_tracking) head_tracking->poll();
  });
  return run_application(options, std::move(hooks));
}

}  // namespace

int main(int argc, char** argv) {
  // Made first and ended last: a console closing on Windows waits for everything to be saved.
  const StopRequests stop;
  ProgramConsole console;
  const int code = run(argc, argv, stop, console);
  console.keep_open_if_own(stop);
  return code;
}
