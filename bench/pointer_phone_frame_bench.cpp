// The phone's per-frame cost from orientation to sent command: one runtime frame with the
// head-tracking poll (an orientation that changes every frame), the aim conversion and its
// five-frame mean, the cursor link's after-update step that sends CmdUpdateMousePosition, and
// the networking layer's flush. Over the in-process loopback transport (this code's own cost)
// and over ENet to a desktop on 127.0.0.1 (with the UDP send).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <variant>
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
#include "support/wire_sessions.h"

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

// The desktop's end: a bare transport whose sessions answer the phone's handshake (as the
// tests' hand-driven desktops do), then welcome the phone and give it its player object, sealed,
// and otherwise only open and count what arrives.
class BareDesktop final : public TransportEvents {
 public:
  explicit BareDesktop(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {
    ListenSettings settings;
    settings.bind_address = "127.0.0.1";
    settings.port = 0;
    listening_ = static_cast<bool>(transport_->listen(settings));
  }
  bool listening() const { return listening_; }
  std::uint16_t port() const { return transport_->local_port(); }
  void service(double timeout_s) { transport_->service(timeout_s, *this); }
  std::uint64_t commands_received = 0;
  std::uint64_t unopened() const { return sessions_.unopened; }

  void on_connected(PeerId) override {}
  void on_disconnected(PeerId, DisconnectCause) override {}
  void on_received(PeerId peer, std::span<const std::uint8_t> bytes) override {
    std::vector<Writer> replies;
    const auto plain = sessions_.receive(peer, bytes, replies);
    for (const Writer& reply : replies) transport_->send(peer, reply.bytes(), Delivery::Reliable);
    if (plain && std::holds_alternative<CommandMessage>(decode_message(*plain).message))
      ++commands_received;
    if (welcomed_ || !sessions_.established(peer)) return;
    welcomed_ = true;
    Writer w;
    encode_welcome(w, {kNetworkProtocolVersion, 1});
    send_sealed(peer, w);
    Writer cursor_state;
    cursor_state.write_i32(0);
    cursor_state.write_u8(0);
    SpawnMessage spawn;
    spawn.net_id = 1;
    spawn.local_player = true;
    spawn.component_count = 2;
    spawn.states[1] = cursor_state.bytes();
    w.clear();
    encode_spawn(w, spawn);
    send_sealed(peer, w);
    transport_->flush();
  }

 private:
  void send_sealed(PeerId peer, const Writer& message) {
    transport_->send(peer, sessions_.outgoing(peer, message.bytes()), Delivery::Reliable);
  }

  std::unique_ptr<Transport> transport_;
  test::WireSessions sessions_{HandshakeRole::Responder, "bench desktop"};
  bool listening_ = false;
  bool welcomed_ = false;
};

void run_phone_frames(benchmark::State& state, std::unique_ptr<Transport> phone_transport,
                      BareDesktop& desktop) {
  if (!desktop.listening()) return state.SkipWithError("the stand-in desktop cannot listen");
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
  desktop.service(0.01);  // the calibrating frame's position is not the measurement's
  const std::uint64_t before = desktop.commands_received;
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
  if (desktop.unopened())
    return state.SkipWithError("a sealed message from the phone did not open");
  state.counters["positions_received_per_frame"] =
      static_cast<double>(desktop.commands_received - before) / static_cast<double>(frames);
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
