#pragma once
// The phone side of the cursor link in one process: a runtime in the phone role with the aim
// pointer (on a fake head-tracking service and preference store) and the real networking layer
// as client over the in-process loopback transport, connected to a desktop that the test drives
// message by message. Frames last 0.015 s.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aim/aim_fixture.h"  // held_phone
#include "aim/gyro_to_mouse_convertor.h"
#include "connection/network_player_manager.h"
#include "connection/personal_network_manager.h"
#include "core/input.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "link/client_cursor.h"
#include "link/player_template.h"
#include "link/raw_loopback_peer.h"
#include "platform/loopback/loopback_transport.h"

namespace tiltaim::test {

// A desktop that speaks the protocol by hand: it accepts the phone and sends it objects, state
// updates and remote calls.
class FakeDesktop {
 public:
  explicit FakeDesktop(LoopbackNetwork& wire) : peer(wire, HandshakeRole::Responder) {
    ListenSettings settings;
    settings.bind_address = "127.0.0.1";
    settings.port = 0;
    EXPECT_TRUE(peer.transport.listen(settings));
  }

  RawLoopbackPeer peer;

  std::uint16_t port() const { return peer.transport.local_port(); }
  PeerId phone() const { return peer.connected.front(); }

  // Services the link; welcomes the phone once its handshake ended.
  void progress() {
    peer.service();
    if (welcomed_ || peer.connected.empty() || !peer.sessions.established(phone())) return;
    Writer welcome;
    encode_welcome(welcome, {kNetworkProtocolVersion, 1});
    peer.send(phone(), welcome);
    welcomed_ = true;
  }

  // A player object with the cursor's full state (its mode and its phone status flags).
  void spawn(NetId id, bool local_player, std::int32_t mode = 0, std::uint8_t status = 0) {
    Writer cursor_state;
    cursor_state.write_i32(mode);
    cursor_state.write_u8(status);
    SpawnMessage spawn;
    spawn.net_id = id;
    spawn.local_player = local_player;
    spawn.component_count = 2;
    spawn.states[kCursorComponent] = cursor_state.bytes();
    Writer w;
    encode_spawn(w, spawn);
    peer.send(phone(), w);
  }
  void despawn(NetId id) {
    Writer w;
    encode_despawn(w, {id});
    peer.send(phone(), w);
  }
  // The desktop's replicated update of a cursor's mode.
  void send_mode(NetId id, std::int32_t mode) {
    Writer cursor_state;
    cursor_state.write_packed_u32(ClientCursor::kSpecialActionClicBit);
    cursor_state.write_i32(mode);
    StateMessage state;
    state.net_id = id;
    state.components = 1u << kCursorComponent;
    state.states[kCursorComponent] = cursor_state.bytes();
    Writer w;
    encode_state(w, state);
    peer.send(phone(), w);
  }
  // The desktop's replicated update of a cursor's phone status (ClientCursor::kDrivesFlag...).
  void send_status(NetId id, std::uint8_t flags) {
    Writer cursor_state;
    cursor_state.write_packed_u32(ClientCursor::kPhoneStatusBit);
    cursor_state.write_u8(flags);
    StateMessage state;
    state.net_id = id;
    state.components = 1u << kCursorComponent;
    state.states[kCursorComponent] = cursor_state.bytes();
    Writer w;
    encode_state(w, state);
    peer.send(phone(), w);
  }
  void send_rpc(NetId id, std::string_view name) {
    peer.send(phone(), call_message(MessageType::Rpc, id, kCursorComponent, name));
  }

  std::vector<SeenCall> commands() const { return peer.calls(MessageType::Command); }
  std::vector<SeenCall> commands_named(std::string_view name) const {
    std::vector<SeenCall> out;
    for (const SeenCall& c : commands())
      if (c.is(name)) out.push_back(c);
    return out;
  }
  void forget_received() { peer.received.clear(); }

 private:
  bool welcomed_ = false;
};

class PhoneFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame_s = 0.015f;
  static constexpr NetId kOwn = 7;

  PhoneFixture()
      : layer_(std::make_unique<LoopbackTransport>(wire_), link_network_config()),
        scoped_(services()) {
    PersonalNetworkManager::state(runtime_).ServerDesign = false;
    layer_.attach(runtime_);
    // Touches and keys fed between frames take effect when the next frame begins.
    runtime_.add_pre_frame_hook([this] { input_.begin_frame(); });
    runtime_.create_object("GyroToMouse").add_component<GyroToMouseConvertor>();
    hold(0.0f, 0.0f);
  }

  Platform services() {
    Platform p;
    p.prefs = &prefs_;
    p.head_tracking = &tracking_;
    p.network = &layer_;
    p.input = &input_;
    return p;
  }

  // The phone held like a remote; degrees (see aim/aim_fixture.h).
  void hold(float yaw_deg, float pitch_deg) { tracking_.rotation = held_phone(yaw_deg, pitch_deg); }

  // One frame: the desktop's traffic, the phone's network input, the frame, and what the phone
  // sent in it arriving at the desktop.
  void frame() {
    desktop_.progress();
    layer_.service(0.0);
    runtime_.step(kFrame_s);
    desktop_.peer.service();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void start_client() {
    layer_.set_network_address("127.0.0.1:" + std::to_string(desktop_.port()));
    EXPECT_TRUE(layer_.start_client());
    for (int i = 0; i < 10 && !layer_.is_client_connected(); ++i) frame();
    EXPECT_TRUE(layer_.is_client_connected());
  }
  // Connects and receives this phone's own player object; returns its cursor (nullptr when it
  // did not arrive).
  ClientCursor* connect(std::int32_t mode = 0) {
    start_client();
    desktop_.spawn(kOwn, true, mode);
    frame();
    return ClientCursor::InstanceLocal();
  }

  MemoryPreferences prefs_;
  FakeHeadTracking tracking_;
  Input input_;
  LoopbackNetwork wire_;
  FakeDesktop desktop_{wire_};
  NetworkLayer layer_;  // NOTE: outlives the runtime it is attached to
  ScopedPlatform scoped_;
  Runtime runtime_;
};

}  // namespace tiltaim::test
