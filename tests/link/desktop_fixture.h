#pragma once
// The desktop side of the cursor link in one process: a runtime in the desktop role with the
// real networking layer serving over the in-process loopback transport, a cursor selector and
// its injection component, a recording injector and a 1920x1080 headless display. Phones are
// raw loopback peers that the test drives message by message. Frames last 0.015 s, so the 0.05 s
// clicks end in the third frame after their press.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "connection/network_player_manager.h"
#include "connection/personal_network_manager.h"
#include "core/monotonic_clock.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "desktop/server_cursor_command.h"
#include "desktop/server_cursor_select.h"
#include "link/client_cursor.h"
#include "link/player_template.h"
#include "link/raw_loopback_peer.h"
#include "platform/headless/headless_display.h"
#include "platform/loopback/loopback_transport.h"
#include "support/recording_injector.h"

namespace tiltaim::test {

// A phone that speaks the protocol by hand; `from` is the address it seems to come from (empty:
// the loopback's one), `name` what it calls itself.
class FakePhone {
 public:
  // With `identity`, it proves that key (another connection of the same phone).
  FakePhone(LoopbackNetwork& wire, std::uint16_t port, const KeyPair* identity = nullptr,
            std::string from = {}, std::string name = "raw test peer")
      : peer(wire, HandshakeRole::Initiator, std::move(name)) {
    if (identity) peer.sessions.identity = *identity;
    ConnectSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.bind_address = std::move(from);
    EXPECT_TRUE(peer.transport.connect(settings));
  }

  RawLoopbackPeer peer;
  NetId own = 0;  // its player object, once the desktop has sent it

  // Services the link and moves the handshake on; true once its own object has arrived.
  bool progress() {
    peer.service();
    if (!hello_sent_ && !peer.connected.empty()) {
      peer.send_plain(server(), peer.sessions.hello(server()));
      hello_sent_ = true;
    }
    if (!own)
      peer.each<SpawnMessage>([&](const SpawnMessage& s) {
        if (s.local_player) own = s.net_id;
      });
    return own != 0;
  }
  PeerId server() const { return peer.connected.front(); }

  template <class... A>
  void command(std::string_view name, const A&... args) {
    const Delivery delivery =
        name == "CmdUpdateMousePosition" ? Delivery::UnreliableSequenced : Delivery::Reliable;
    peer.send(server(), call_message(MessageType::Command, own, kCursorComponent, name, args...),
              delivery);
  }
  void position(float x, float y) { command("CmdUpdateMousePosition", x, y); }
  // A deliberate leave: the sealed goodbye (once accepted), then the transport's disconnect.
  void leave() {
    if (own) {
      Writer goodbye;
      encode_goodbye(goodbye);
      peer.send(server(), goodbye);
    }
    peer.transport.disconnect(server());
  }
  // The connection ends without a goodbye, as when it is lost or its end is forged.
  void vanish() { peer.transport.disconnect(server()); }

  int fire_dones() const { return peer.count_calls(MessageType::Rpc, "RpcFireDone"); }
  // The modes this phone was told for object `id`: its full state, then every update.
  std::vector<std::int32_t> modes_of(NetId id) const {
    std::vector<std::int32_t> out;
    for (const auto& bytes : peer.received) {
      const DecodedMessage d = decode_message(bytes);
      if (const auto* s = std::get_if<SpawnMessage>(&d.message); s && s->net_id == id) {
        Reader r(s->states[kCursorComponent]);
        out.push_back(r.read_i32());
      } else if (const auto* u = std::get_if<StateMessage>(&d.message);
                 u && u->net_id == id && ((u->components >> kCursorComponent) & 1u)) {
        Reader r(u->states[kCursorComponent]);
        if (r.read_packed_u32() & ClientCursor::kSpecialActionClicBit) out.push_back(r.read_i32());
      }
    }
    return out;
  }
  // The phone status flags this phone was last told for object `id` (ClientCursor::kDrivesFlag,
  // kPausedFlag), or -1 when it was told none.
  int status_of(NetId id) const {
    int flags = -1;
    for (const auto& bytes : peer.received) {
      const DecodedMessage d = decode_message(bytes);
      if (const auto* s = std::get_if<SpawnMessage>(&d.message); s && s->net_id == id) {
        Reader r(s->states[kCursorComponent]);
        r.read_i32();
        flags = r.read_u8();
      } else if (const auto* u = std::get_if<StateMessage>(&d.message);
                 u && u->net_id == id && ((u->components >> kCursorComponent) & 1u)) {
        Reader r(u->states[kCursorComponent]);
        const std::uint32_t changed = r.read_packed_u32();
        if (changed & ClientCursor::kSpecialActionClicBit) r.read_i32();
        if (changed & ClientCursor::kPhoneStatusBit) flags = r.read_u8();
      }
    }
    return flags;
  }

 private:
  bool hello_sent_ = false;
};

class DesktopFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame_s = 0.015f;

  DesktopFixture()
      : layer_(std::make_unique<LoopbackTransport>(wire_), link_network_config()),
        scoped_(services()) {
    layer_.config().clock_s = [this] { return monotonic_now_s() + clock_ahead_s_; };
    layer_.attach(runtime_);
    EXPECT_TRUE(layer_.start_server());
  }

  // A selector and its injection component on a new object, as the "Game" scene holds them.
  ServerCursorSelect& add_selector() {
    GameObject& o = runtime_.create_object("ServerCursor");
    auto& command = o.add_component<ServerCursorCommand>();
    auto& select = o.add_component<ServerCursorSelect>();
    select._serverCursorCommand = Ref(&command);
    return select;
  }

  // One frame: phones' traffic, the desktop's network input, then the frame itself.
  void frame() {
    for (auto& p : phones_) p->progress();
    layer_.service(0.0);
    runtime_.step(kFrame_s);
    for (auto& p : phones_) p->peer.service();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  FakePhone& connect_phone(const KeyPair* identity = nullptr) {
    phones_.push_back(std::make_unique<FakePhone>(wire_, layer_.server_port(), identity));
    FakePhone& p = *phones_.back();
    for (int i = 0; i < 10 && !p.progress(); ++i) frame();
    EXPECT_NE(p.own, 0u) << "the desktop did not send the phone its player object";
    frame();  // the new objects start
    return p;
  }

  // The desktop's copy of a phone's cursor.
  ClientCursor* cursor_of(const FakePhone& p) const {
    GameObject* o = layer_.find_object(p.own);
    return o ? o->get_component<ClientCursor>() : nullptr;
  }

  // The recorded calls, and only the button events among them.
  const std::vector<std::string>& injected() const { return injector_.calls; }
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (const auto& c : injector_.calls)
      if (c.rfind("mouse_event", 0) == 0) out.push_back(c);
    return out;
  }
  void forget_injected() { injector_.calls.clear(); }

  Platform services() {
    Platform p;
    p.display = &display_;
    p.injector = &injector_;
    p.network = &layer_;
    return p;
  }

  // Seconds the desktop's clock runs ahead of the monotonic one; see pass_s.
  double clock_ahead_s_ = 0.0;
  // The desktop's deadlines (the kept places' wait among them) see `seconds` more go by.
  void pass_s(double seconds) { clock_ahead_s_ += seconds; }

  HeadlessDisplay display_{{1920, 1080}};
  RecordingInjector injector_;
  LoopbackNetwork wire_;
  NetworkLayer layer_;  // NOTE: outlives the runtime it is attached to
  ScopedPlatform scoped_;
  Runtime runtime_;
  std::vector<std::unique_ptr<FakePhone>> phones_;
};

// The mouse_event lines of the recording injector.
inline const std::string kLeftDown = "mouse_event 2 0 0 0 0";
inline const std::string kLeftUp = "mouse_event 4 0 0 0 0";
inline const std::string kRightDown = "mouse_event 8 0 0 0 0";
inline const std::string kRightUp = "mouse_event 16 0 0 0 0";
inline const std::string kMiddleDown = "mouse_event 32 0 0 0 0";
inline const std::string kMiddleUp = "mouse_event 64 0 0 0 0";

}  // namespace tiltaim::test
