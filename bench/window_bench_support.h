#pragma once
// Pieces of the window benchmarks: an X display to open windows on (the session's, else a private
// Xvfb the benchmark starts), the desktop's real menu scene and a phone controller screen built
// like the phone's busiest one, and percentiles of frame times.

#include <cstdlib>
#include <memory>
#include <string>

#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "core/app_services.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "platform/prefs/memory_preferences.h"
#include "support/xvfb_server.h"

namespace tiltaim::bench {

// DISPLAY as it is, or a private Xvfb of 1920 x 1080 for the rest of the process (shared by
// every benchmark: `bench_display()`). Empty error: usable.
class BenchDisplay {
 public:
  BenchDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return;
    server_ = std::make_unique<XvfbServer>(1920, 1080, std::vector<std::string>{"-dpi", "96"});
    if (server_->display().empty()) {
      error_ = server_->error();
      return;
    }
    ::setenv("DISPLAY", server_->display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<XvfbServer> server_;
  std::string error_;
};

inline const BenchDisplay& bench_display() {
  static const BenchDisplay display;
  return display;
}

class BenchApp final : public AppServices {
 public:
  void open_url(std::string_view) override {}
  std::string device_name() const override { return "bench-desktop"; }
  bool local_network_reachable() const override { return true; }
};

// A role's services that benchmarks need not watch (preferences in memory, an application that
// opens nothing); the caller adds the rest (network, display, window) to the platform.
struct RoleServices {
  MemoryPreferences prefs;
  BenchApp app;

  void add_services(Platform& p) {
    p.prefs = &prefs;
    p.app = &app;
  }
};

// The desktop's real menu, as the "Game" scene holds it: the shell's banner and the desktop's
// menus (not its cursor objects: the pointer benchmark makes its own).
struct DesktopMenu : RoleServices {
  static void build(Runtime& rt) {
    add_shell_objects(rt, kSceneGame);
    add_pc_ui_objects(rt, kSceneGame);
  }
};

}  // namespace tiltaim::bench
