#pragma once
// One side of a network test: a runtime with trivial "Lobby" and "Game" scenes, a networking
// layer over a given transport installed as platform().network, and a frame pump that services
// the network between frames the way the frame loop does.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/game_object.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "support/test_security.h"
#include "test_player.h"

namespace tiltaim::test {

inline NetworkConfig test_network_config() {
  NetworkConfig config;
  config.bind_address = "127.0.0.1";
  config.port = 0;  // the server takes a free port; clients are told it
  config.player_template = build_test_player;
  config.connected_scene = "Game";
  config.offline_scene = "Lobby";
  return with_test_security(config);
}

class NetSide {
 public:
  explicit NetSide(std::unique_ptr<Transport> transport,
                   NetworkConfig config = test_network_config())
      : layer_(std::move(transport), std::move(config)), scoped_(services()) {
    runtime_.register_scene("Lobby", [](Runtime& r) { r.create_object("lobby marker"); });
    runtime_.register_scene("Game", [](Runtime& r) { r.create_object("game marker"); });
    runtime_.load_scene_now("Lobby");
    layer_.attach(runtime_);
  }

  Runtime& runtime() { return runtime_; }
  NetworkLayer& layer() { return layer_; }

  // One frame: network input first (as the loop's wait would deliver it), then a 1/60 s step.
  void frame(double wait_s = 0.001) {
    layer_.service(wait_s);
    runtime_.step(1.0f / 60.0f);
  }
  // Frames until `done` holds or `timeout_s` of real time passed; returns whether it holds.
  bool pump_until(const std::function<bool()>& done, double timeout_s = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeout_s));
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      frame();
    }
    return true;
  }
  void pump_for(double seconds) {
    pump_until([] { return false; }, seconds);
  }

  // The TestPlayer components of every player object here, oldest first.
  std::vector<TestPlayer*> players() const {
    std::vector<TestPlayer*> out;
    for (const auto& root : runtime_.roots())
      if (auto* p = root->get_component<TestPlayer>(); p && !root->destroy_requested())
        out.push_back(p);
    return out;
  }
  TestPlayer* local_player() const {
    for (TestPlayer* p : players())
      if (p->is_local_player()) return p;
    return nullptr;
  }

 private:
  Platform services() {
    Platform p;
    p.network = &layer_;
    return p;
  }

  Runtime runtime_;
  NetworkLayer layer_;
  ScopedPlatform scoped_;
};

}  // namespace tiltaim::test
