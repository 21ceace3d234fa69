#pragma once
// One process of either role with the connection subsystem's real scene objects: "Lobby",
// "Game" and "Cubezap" hold the shell's banner and this subsystem's objects, a fake discovery
// and fake application services stand in for the LAN, and two networking layers on one
// in-process loopback wire play this process and the other side (a desktop for a phone, a
// phone for a desktop). The other side changes no scenes, so only this process's flow moves
// the runtime between scenes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "app/ui_confirmation_display.h"
#include "connection/personal_network_manager.h"
#include "connection/tutorial_state.h"
#include "connection/ui_network_scroll_view.h"
#include "core/app_services.h"
#include "core/build_role.h"
#include "core/discovery.h"
#include "core/input.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/utf16.h"
#include "platform/loopback/loopback_transport.h"
#include "platform/prefs/memory_preferences.h"
#include "support/test_security.h"

namespace tiltaim {

inline void PrintTo(TutorialState state, std::ostream* os) {
  *os << tutorial_state_name(state);
}

}  // namespace tiltaim

namespace tiltaim::test {

// Discovery without sockets: the test says what was heard, and every start is recorded with
// the frame it happened in.
class FakeDiscovery final : public Discovery {
 public:
  struct Start {
    DiscoveryMode mode;
    std::int64_t frame;
  };
  std::vector<Start> starts;
  int initialise_calls = 0;

  void set_key(std::int32_t key) override { key_ = key; }
  std::int32_t key() const override { return key_; }
  void set_data(std::vector<std::uint8_t> data) override { data_ = std::move(data); }
  const std::vector<std::uint8_t>& data() const override { return data_; }
  VoidResult set_identity_fingerprint(std::string fingerprint) override {
    fingerprint_ = std::move(fingerprint);
    return {};
  }
  const std::string& identity_fingerprint() const override { return fingerprint_; }
  void set_pairing_check(PairingCheck check) override {
    pairing_check_ = std::move(check);
    if (table_) table_->set_pairing_check(pairing_check_);
  }

  VoidResult initialise() override {
    ++initialise_calls;
    if (running()) return Error{"running"};
    table_ = std::make_unique<AnnouncementTable>(
        AnnouncementTableConfig{.capacity = 64, .pairing_check = pairing_check_});
    return {};
  }
  VoidResult start_as_broadcaster() override { return start(DiscoveryMode::Broadcaster); }
  VoidResult start_as_listener() override { return start(DiscoveryMode::Listener); }
  void stop() override {
    mode_ = DiscoveryMode::Stopped;
    table_.reset();
  }
  DiscoveryMode mode() const override { return mode_; }
  Ref<const AnnouncementTable> table() const override {
    return table_ ? Ref<const AnnouncementTable>(table_.get()) : Ref<const AnnouncementTable>();
  }
  void poll() override {}

  // An announcement from `address` carrying `name`, as a listener would record it.
  void hear(const std::string& address, const std::string& name,
            const std::string& fingerprint = {}) {
    ASSERT_TRUE(table_) << "nothing can be heard before initialise()";
    table_->record(address, encode_utf16le(name), fingerprint);
  }
  void hear_bytes(const std::string& address, std::vector<std::uint8_t> data) {
    ASSERT_TRUE(table_) << "nothing can be heard before initialise()";
    table_->record(address, data);
  }

 private:
  VoidResult start(DiscoveryMode mode) {
    if (!table_ || running()) return Error{"not initialised, or running"};
    mode_ = mode;
    starts.push_back({mode, Runtime::current().time().frame_count});
    return {};
  }

  std::int32_t key_ = 0;
  std::vector<std::uint8_t> data_;
  std::string fingerprint_;
  PairingCheck pairing_check_;
  DiscoveryMode mode_ = DiscoveryMode::Stopped;
  std::unique_ptr<AnnouncementTable> table_;
};

class FakeApp final : public AppServices {
 public:
  bool reachable = true;
  void open_url(std::string_view) override {}
  std::string device_name() const override { return "Desk"; }
  bool local_network_reachable() const override { return reachable; }
};

class ConnectionFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame_s = 0.02f;  // one frame of the tests, seconds
  // Frames until the manager's first periodic check (more than 1.0 s) plus its one-frame wait.
  static constexpr int kFirstCheckFrames = 52;

  ConnectionFixture() : scoped_(services()) {
    // The build role is the process's, not the runtime's: every case starts from the desktop's.
    set_build_role(BuildRole::Desktop);
    for (const char* scene : {kSceneLobby, kSceneGame, kSceneCubezap})
      rt_.register_scene(scene, [scene](Runtime& r) {
        add_shell_objects(r, scene);
        add_connection_objects(r, scene);
      });
    local_.attach(rt_);
    remote_.attach(rt_);
    rt_.add_pre_frame_hook([this] {
      input_.begin_frame();
      local_.service(0.0);
      remote_.service(0.0);
    });
  }

  // Starts this process in `role` in the lobby, as boot does, and runs the first frame.
  void boot(BuildRole role) {
    set_build_role(role);
    rt_.load_scene_now(kSceneLobby);
    frames(1);
  }
  void frames(int n) { rt_.run_frames(n, kFrame_s); }

  // This process as a desktop: runs until its first check has started the server, then
  // connects the other side to it as a phone.
  void boot_desktop_with_phone() {
    boot(BuildRole::Desktop);
    frames(kFirstCheckFrames);
    ASSERT_TRUE(local_.is_server());
    remote_.config().port = local_.server_port();
    remote_.set_network_address("127.0.0.1");
    ASSERT_TRUE(remote_.start_client());
    frames(5);
    ASSERT_TRUE(remote_.is_client_connected());
  }

  // This process as a phone with the other side serving as its desktop; the phone is in the
  // lobby, listening, not connected.
  void boot_phone_with_desktop() {
    boot(BuildRole::Phone);
    ASSERT_TRUE(remote_.start_server());
    local_.config().port = remote_.server_port();
    frames(kFirstCheckFrames);
    ASSERT_EQ(discovery_.mode(), DiscoveryMode::Listener);
  }

  int connected_phones() const {
    int n = 0;
    for (const auto& slot : local_.connection_slots()) n += slot.has_value() ? 1 : 0;
    return n;
  }
  UIConfirmationDisplay* banner() const { return UIConfirmationDisplay::state()._instance.get(); }
  UINetworkScrollView* browser() const { return rt_.find_first_active<UINetworkScrollView>(); }

  static NetworkConfig this_side_config() {
    NetworkConfig config;
    config.port = 0;
    config.connected_scene = kSceneGame;
    config.offline_scene = kSceneLobby;
    return with_test_security(config);
  }
  // The other side keeps this process's scenes where this side's flow puts them.
  static NetworkConfig other_side_config() {
    NetworkConfig config = this_side_config();
    config.connected_scene.clear();
    config.offline_scene.clear();
    return config;
  }

  Platform services() {
    Platform p;
    p.input = &input_;
    p.app = &app_;
    p.discovery = &discovery_;
    p.network = &local_;
    p.prefs = &prefs_;
    return p;
  }

  // Declared before the runtime: the layers must outlive it.
  LoopbackNetwork wire_;
  NetworkLayer local_{std::make_unique<LoopbackTransport>(wire_), this_side_config()};
  NetworkLayer remote_{std::make_unique<LoopbackTransport>(wire_), other_side_config()};
  FakeDiscovery discovery_;
  FakeApp app_;
  Input input_;
  MemoryPreferences prefs_;
  ScopedPlatform scoped_;
  Runtime rt_;
};

}  // namespace tiltaim::test
