// What a flood of forged desktops costs a phone: one forged announcement recorded into a full
// table (finding the entry it replaces), and one lobby frame in which the server list is redrawn
// with 64 entries because a forger replaced another (the redraw that the list does whenever its
// entries change), against a lobby frame with nothing new.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scene_names.h"
#include "app/scenes.h"
#include "connection/announced_pairing.h"
#include "connection/personal_network_manager.h"
#include "connection/trusted_devices.h"
#include "connection/ui_network_scroll_view.h"
#include "core/app_services.h"
#include "core/build_role.h"
#include "core/discovery.h"
#include "core/game_object.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/utf16.h"
#include "platform/prefs/memory_preferences.h"

namespace tiltaim {
namespace {

std::string forger(std::uint64_t i) {
  return "10." + std::to_string(i / 62500 % 250) + "." + std::to_string(i / 250 % 250) + "." +
         std::to_string(i % 250 + 1);
}

// Listening without sockets: the benchmark says what was heard.
class HeardDiscovery final : public Discovery {
 public:
  void set_key(std::int32_t key) override { key_ = key; }
  std::int32_t key() const override { return key_; }
  void set_data(std::vector<std::uint8_t> data) override { data_ = std::move(data); }
  const std::vector<std::uint8_t>& data() const override { return data_; }
  VoidResult set_identity_fingerprint(std::string fingerprint) override {
    fingerprint_ = std::move(fingerprint);
    return {};
  }
  const std::string& identity_fingerprint() const override { return fingerprint_; }
  void set_pairing_check(PairingCheck) override {}
  VoidResult initialise() override {
    table_ = std::make_unique<AnnouncementTable>(
        AnnouncementTableConfig{.capacity = 64, .count_interval_s = 0.5});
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

  void hear(const std::string& address, const std::vector<std::uint8_t>& name, double at_s) {
    if (table_) table_->record(address, name, std::string(64, 'f'), at_s);
  }

 private:
  VoidResult start(DiscoveryMode mode) {
    if (!table_) return Error{"not initialised"};
    mode_ = mode;
    return {};
  }
  std::int32_t key_ = 0;
  std::vector<std::uint8_t> data_;
  std::string fingerprint_;
  DiscoveryMode mode_ = DiscoveryMode::Stopped;
  std::unique_ptr<AnnouncementTable> table_;
};

class QuietApp final : public AppServices {
 public:
  void open_url(std::string_view) override {}
  std::string device_name() const override { return "Phone"; }
  bool local_network_reachable() const override { return true; }
};

// With `paired`, the table asks the phone's real known-desktops list (three desktops, in the
// preference store) about every announcement, as the phone does.
void forged_into_full_table(benchmark::State& state, bool paired) {
  MemoryPreferences prefs;
  TrustedDevices known(prefs, TrustedList::Desktops);
  for (char c : {'a', 'b', 'c'}) known.remember(std::string("Desk ") + c, std::string(64, c));
  AnnouncementTable table({.capacity = 64,
                           .lifetime_s = 4.0,
                           .pairing_check = paired ? pairing_check_for(known) : nullptr,
                           .count_interval_s = 0.5});
  const std::vector<std::uint8_t> name = encode_utf16le("Office");
  const std::string key(64, 'f');
  // A full table of desktops that keep announcing.
  for (double t : {0.0, 1.0})
    for (std::uint64_t i = 0; i < 64; ++i) table.record(forger(1'000'000 + i), name, key, t);
  std::vector<std::string> addresses;
  for (std::uint64_t i = 0; i < 4096; ++i) addresses.push_back(forger(i));
  std::uint64_t i = 0;
  double t = 1.0;
  for (auto _ : state) {
    t += 1e-6;
    benchmark::DoNotOptimize(table.record(addresses[i++ % addresses.size()], name, key, t));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ForgedAnnouncementIntoAFullTable(benchmark::State& state) {
  forged_into_full_table(state, false);
}
BENCHMARK(BM_ForgedAnnouncementIntoAFullTable);

void BM_ForgedAnnouncementIntoAFullTableCheckingPairings(benchmark::State& state) {
  forged_into_full_table(state, true);
}
BENCHMARK(BM_ForgedAnnouncementIntoAFullTableCheckingPairings);

// One lobby frame of the phone with 64 heard desktops; with `redraw`, a forger replaced one
// since the last frame, so the list is rebuilt.
void lobby_frame(benchmark::State& state, bool redraw) {
  set_log_verbose(false);
  MemoryPreferences prefs;
  QuietApp app;
  HeardDiscovery discovery;
  Platform services;
  services.prefs = &prefs;
  services.app = &app;
  services.discovery = &discovery;
  ScopedPlatform scoped(services);
  set_build_role(BuildRole::Phone);
  Runtime runtime;
  register_scenes(runtime);
  runtime.load_scene_now(kSceneLobby);
  constexpr float kFrame_s = 1.0f / 60;
  runtime.run_frames(120, kFrame_s);  // the first check starts listening
  const std::vector<std::uint8_t> name = encode_utf16le("Office (forged)");
  for (std::uint64_t i = 0; i < 64; ++i) discovery.hear(forger(i), name, 0.0);
  runtime.run_frames(2, kFrame_s);
  std::uint64_t next = 64;
  for (auto _ : state) {
    if (redraw) discovery.hear(forger(next++), name, 0.0);
    runtime.run_frames(1, kFrame_s);
  }
  // What the list shows: a frame without the 64 entries behind it measured something else.
  const auto* browser = runtime.find_first_active<UINetworkScrollView>();
  const GameObject* content = browser ? browser->_scrollViewContent.get() : nullptr;
  const long entries = content ? static_cast<long>(content->child_count()) : -1;
  PersonalNetworkManager::state(runtime).discovery = nullptr;
  if (entries != 64)
    return state.SkipWithError(content ? "the lobby's list did not show the 64 desktops"
                                       : "the lobby has no server list");
  state.counters["entries"] = static_cast<double>(entries);
}

void BM_LobbyFrameWith64DesktopsNothingNew(benchmark::State& state) {
  lobby_frame(state, false);
}
BENCHMARK(BM_LobbyFrameWith64DesktopsNothingNew)->Unit(benchmark::kMicrosecond);

void BM_LobbyFrameRedrawing64Desktops(benchmark::State& state) {
  lobby_frame(state, true);
}
BENCHMARK(BM_LobbyFrameRedrawing64Desktops)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tiltaim
