#pragma once
// The whole application in one process, headless, on its real scenes and widget tree: boot,
// "Lobby", "Game" and "Cubezap" as the program builds them, script lines run as --script runs
// them, the real networking layer serving over the in-process loopback wire, and phones that
// speak the protocol by hand. A headless window of the desktop's size (1280 x 720 unless the test
// picks another) sizes the canvases and routes scripted touches to the widgets, as a run does.
// Discovery, application services, display, preferences and the injector are in-memory stand-ins
// the test can read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/operation_registry.h"
#include "app/scene_names.h"
#include "app/scenes.h"
#include "app/script.h"
#include "app/window_keys.h"
#include "connection/connection_fixture.h"
#include "core/app_services.h"
#include "core/build_role.h"
#include "core/game_object.h"
#include "core/input.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/canvas_transform.h"
#include "core/ui/pointer_dispatcher.h"
#include "core/ui/rect_transform.h"
#include "core/ui/theme.h"
#include "core/window.h"
#include "link/desktop_fixture.h"
#include "link/player_template.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_window.h"
#include "platform/loopback/loopback_transport.h"
#include "platform/prefs/memory_preferences.h"
#include "support/recording_injector.h"
#include "support/test_security.h"

namespace tiltaim::test {

class DesktopServices final : public AppServices {
 public:
  std::string name = "Desk";
  std::vector<std::string> addresses{"192.168.1.20"};
  bool reachable = true;
  void open_url(std::string_view) override {}
  std::string device_name() const override { return name; }
  bool local_network_reachable() const override { return reachable; }
  std::vector<std::string> local_addresses() const override { return addresses; }
  std::optional<WebPage> page;  // the page for phones in a browser; none unless a test serves it
  std::optional<WebPage> web_page() const override { return page; }
};

class DesktopApp : public ::testing::Test {
 protected:
  static constexpr float kFrame_s = 0.02f;

  DesktopApp() : scoped_(services()) {
    register_all_operations();
    start_runtime();
  }

  // A window of another size, from the next frame on.
  void use_window(Resolution size) {
    window_ = std::make_unique<HeadlessWindow>(size);
    platform().window = window_.get();
  }

  // A new runtime on the same services, preferences included: the program started again.
  void restart() {
    network_.stop_server();
    phones_.clear();
    runtime_.reset();
    start_runtime();
  }

  // Script lines, run from the next frame on; their times count from the runtime's start.
  void script(const std::string& text) {
    auto parsed = parse_script(text, "test.script");
    ASSERT_TRUE(parsed) << parsed.message();
    script_ = std::make_unique<ScriptRunner>(std::move(*parsed));
  }

  // Starts the process in `role` as main does: the boot scene, then the flow on its own.
  void boot(BuildRole role) {
    set_build_role(role);
    runtime_->load_scene_now(kSceneBoot);
    frame();
  }
  // Boots a desktop and runs until its server runs and it has gone to "Game".
  void boot_desktop() {
    boot(BuildRole::Desktop);
    for (int i = 0; i < 200 && runtime().active_scene() != kSceneGame; ++i) frame();
    ASSERT_EQ(runtime().active_scene(), kSceneGame);
    ASSERT_TRUE(network_.is_server());
    frame();  // the scene's components start
  }

  void frame() {
    for (auto& p : phones_) p->progress();
    runtime_->step(kFrame_s);
    for (auto& p : phones_) p->peer.service();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Runs frames until `seconds` of real time have passed since the runtime's start.
  void run_until(double seconds) {
    while (runtime().time().unscaled_time_s + 1e-6 < seconds) frame();
  }

  // Another program on the desktop's game port, until the returned transport closes.
  std::unique_ptr<LoopbackTransport> hold_game_port() {
    auto holder = std::make_unique<LoopbackTransport>(wire_);
    ListenSettings settings;
    settings.port = 0;
    EXPECT_TRUE(holder->listen(settings));
    network_.config().port = holder->local_port();
    return holder;
  }

  // The phones are called "Phone 1", "Phone 2"... in the order they were made.
  FakePhone& connect_phone() {
    phones_.push_back(std::make_unique<FakePhone>(wire_, network_.server_port(), nullptr,
                                                  std::string(),
                                                  "Phone " + std::to_string(++phones_made_)));
    FakePhone& p = *phones_.back();
    for (int i = 0; i < 10 && !p.progress(); ++i) frame();
    EXPECT_NE(p.own, 0u) << "the desktop did not send the phone its player object";
    frame();
    return p;
  }

  Runtime& runtime() { return *runtime_; }
  // The first object of that name in the loaded scenes, active or not; "A/B" is the first B
  // below the first A. nullptr when absent.
  GameObject* find(std::string_view path) const {
    std::vector<std::string_view> names;
    for (size_t from = 0;;) {
      const size_t slash = path.find('/', from);
      names.push_back(path.substr(from, slash - from));
      if (slash == std::string_view::npos) break;
      from = slash + 1;
    }
    GameObject* found = nullptr;
    for (const auto& root : runtime_->roots()) {
      found = root->name() == names[0] ? root.get() : root->find_descendant(names[0]);
      if (found) break;
    }
    for (size_t i = 1; found && i < names.size(); ++i) found = found->find_descendant(names[i]);
    return found;
  }
  GameObject& get(std::string_view name) const {
    GameObject* o = find(name);
    EXPECT_NE(o, nullptr) << name << " is not in the scene";
    if (!o) throw std::runtime_error(std::string(name) + " is not in the scene");
    return *o;
  }
  // The first component of that type below the named object, active or not.
  template <class T>
  T& component_of(std::string_view name) const {
    T* c = get(name).get_component_in_children<T>(IncludeInactive::Yes);
    if (!c) throw std::runtime_error("no such component below " + std::string(name));
    return *c;
  }

  // The centre of the named widget in window pixels, where a touch lands on it.
  Vec2 centre_px(std::string_view name) const {
    GameObject& o = get(name);
    const RectTransform* rect = o.get_component<RectTransform>();
    const Canvas* canvas = nullptr;
    for (const GameObject* up = &o; up && !canvas; up = up->parent())
      canvas = up->get_component<Canvas>();
    if (!rect || !canvas) throw std::runtime_error(std::string(name) + " is not a widget");
    return CanvasTransform::of(*canvas).to_window(rect->screen_rect().centre());
  }
  // A script line's position: "X Y" in window pixels.
  std::string at(std::string_view name) const {
    const Vec2 p = centre_px(name);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }

  static NetworkConfig desktop_network_config() {
    NetworkConfig c;
    c.port = 0;
    c.player_template = build_player;
    c.connected_scene = kSceneGame;
    c.offline_scene = kSceneLobby;
    return with_test_security(c);
  }

  Platform services() {
    Platform p;
    p.prefs = &prefs_;
    p.input = &input_;
    p.app = &app_;
    p.display = &display_;
    p.network = &network_;
    p.discovery = &discovery_;
    p.injector = &injector_;
    p.window = window_.get();
    return p;
  }

  MemoryPreferences prefs_;
  Input input_;
  DesktopServices app_;
  int phones_made_ = 0;
  HeadlessDisplay display_{{1920, 1080}};
  FakeDiscovery discovery_;
  RecordingInjector injector_;
  LoopbackNetwork wire_;
  NetworkLayer network_{std::make_unique<LoopbackTransport>(wire_), desktop_network_config()};
  std::unique_ptr<HeadlessWindow> window_ =
      std::make_unique<HeadlessWindow>(default_window_size(BuildRole::Desktop));
  ScopedPlatform scoped_;
  std::unique_ptr<ScriptRunner> script_;
  std::vector<std::unique_ptr<FakePhone>> phones_;
  std::unique_ptr<Runtime> runtime_;  // it goes before the services it uses
  std::unique_ptr<PointerDispatcher> pointers_;

 private:
  void start_runtime() {
    pointers_.reset();
    runtime_ = std::make_unique<Runtime>();
    pointers_ = std::make_unique<PointerDispatcher>(*runtime_);
    register_scenes(*runtime_);
    network_.attach(*runtime_);
    // As the program's frame: script, canvas sizes, input and its pointers, then the network.
    runtime_->add_pre_frame_hook([this] {
      if (script_) script_->run_due(*runtime_);
      if (const Window* window = platform().window)
        apply_canvas_sizes(*runtime_, window->size_px(), theme::of(build_role()).canvas);
      input_.begin_frame();
      pointers_->dispatch(input_.pointer_events());
      handle_window_keys(*runtime_, input_, *pointers_);
      network_.service(0.0);
    });
  }
};

}  // namespace tiltaim::test
