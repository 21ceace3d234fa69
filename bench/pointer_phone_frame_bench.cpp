// The phone's per-frame cost from orientation to sent command: one runtime frame with the
// head-tracking poll (an orientation that changes every frame), the aim conversion and its
// five-frame mean, the cursor link's after-update step that sends CmdUpdateMousePosition, and
// the networking layer's flush. Over the in-process loopback transport (this code's own cost)
// and over ENet to a desktop on 127.0.0.1 (with the UDP send).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aim/gyro_to_mouse_convertor.h"
#include "connection/personal_network_manager.h"
#include "core/head_tracking.h"
#include "core/log.h"
#include "core/net/messages.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "platform/enet/enet_transport.h"
#include "platform/loopback/loopback_transport.h"
#include "platform/prefs/memory_preferences.h"
#include "pointer_bench_support.h"

namespace tiltaim::bench {
namespace {

// The phone turning a little every frame.
class TurningTracking final : public ScriptedTracking {
 public:
  TurningTracking() : ScriptedTracking("turning") {}
  Quat centre_eye_rotation() const override { return current_; }
  void poll() override {
    ++frame_;
    current_ = held_at_yaw(10.0f * std::sin(0.05f * static_cast<float>(frame_)));
  }

 private:
  long frame_ = 0;
  Quat current_ = kQuarterTurnAboutX;
};

// The desktop's end: a bare transport that welcomes the phone, gives it its player object, and
// otherwise only drains what arrives.
class BareDesktop final : public TransportEvents {
 public:
  explicit BareDesktop(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {
    ListenSettings settings;
    settings.bind_address = "127.0.0.1";
    settings.port = 0;
    (void)transport_->listen(settings);
  }
  std::uint16_t port() const { return transport_->local_port(); }
  void service(double timeout_s) { transport_->service(timeout_s, *this); }
  std::uint64_t received = 0;

  void on_connected(PeerId peer) override { phone_ = peer; }
  void on_disconnected(PeerId, DisconnectCause) override {}
  void on_received(PeerId peer, std::span<const std::uint8_t>) override {
    ++received;
    if (welcomed_) return;
    welcomed_ = true;
    Writer w;
    encode_welcome(w, {kNetworkProtocolVersion, 1});
    transport_->send(peer, w.bytes(), Delivery::Reliable);
    Writer cursor_state;
    cursor_state.write_i32(0);
    SpawnMessage spawn;
    spawn.net_id = 1;
    spawn.local_player = true;
    spawn.component_count = 2;
    spawn.states[1] = cursor_state.bytes();
    w.clear();
    encode_spawn(w, spawn);
    transport_->send(peer, w.bytes(), Delivery::Reliable);
    transport_->flush();
  }

 private:
  std::unique_ptr<Transport> transport_;
  PeerId phone_ = 0;
  bool welcomed_ = false;
};

void run_phone_frames(benchmark::State& state, std::unique_ptr<Transport> phone_transport,
                      BareDesktop& desktop) {
  LogCapture quiet;
  MemoryPreferences prefs;
  TurningTracking tracking;
  NetworkLayer layer(std::move(phone_transport), loopback_config());
  ScopedPlatform scoped(phone_services(prefs, tracking, layer));
  Runtime runtime;
  PersonalNetworkManager::state(runtime).ServerDesign = false;
  layer.attach(runtime);
  runtime.add_pre_frame_hook([&] { tracking.poll(); });
  runtime.create_object("Aim").add_component<GyroToMouseConvertor>();
  layer.set_network_address("127.0.0.1:" + std::to_string(desktop.port()));
  (void)layer.start_client();
  const double give_up_s = now_s() + 5.0;
  while (!ClientCursor::InstanceLocal() && now_s() < give_up_s) {
    desktop.service(0.001);
    layer.service(0.001);
    runtime.step(1.0f / 60);
  }
  ClientCursor* cursor = ClientCursor::InstanceLocal();
  if (!cursor) {
    state.SkipWithError("the phone did not connect");
    return;
  }
  GyroToMouseConvertor::DoCalibrate();
  runtime.step(1.0f / 60);
  const std::uint64_t before = desktop.received;
  long frames = 0;
  for (auto _ : state) {
    runtime.step(1.0f / 60);
    if (++frames % 256 == 0) {
      // What a frame's wait does between frames: drain the link (acknowledgements, pings).
      state.PauseTiming();
      desktop.service(0.0);
      layer.service(0.0);
      state.ResumeTiming();
    }
  }
  desktop.service(0.01);
  state.counters["positions_received_per_frame"] =
      static_cast<double>(desktop.received - before) / static_cast<double>(frames);
}

void BM_PhoneFrameLoopback(benchmark::State& state) {
  LoopbackNetwork wire;
  BareDesktop desktop(std::make_unique<LoopbackTransport>(wire));
  run_phone_frames(state, std::make_unique<LoopbackTransport>(wire), desktop);
  state.SetLabel("orientation to sent command, in-process transport");
}
BENCHMARK(BM_PhoneFrameLoopback);

void BM_PhoneFrameEnet(benchmark::State& state) {
  BareDesktop desktop(std::make_unique<EnetTransport>());
  run_phone_frames(state, std::make_unique<EnetTransport>(), desktop);
  state.SetLabel("orientation to sent command, ENet on 127.0.0.1 (with the UDP send)");
}
BENCHMARK(BM_PhoneFrameEnet);

}  // namespace
}  // namespace tiltaim::bench
