// A blind forged ENet disconnect against the driving phone, over real ENet on 127.0.0.1: a
// stranger who knows the two addresses and guesses the connection's peer index and session
// ends the connection, in either direction. No goodbye preceded it, so the desktop keeps the
// phone's place (its cursor still drives; the older phone does not take over) and the phone
// connects again at once; the pointer is back long before any timeout could have noticed.
//
// The desktop is the program's: its player template, cursor selector and injection component,
// with an injector that stamps every move. The phones are networking layers whose player
// template stands in for the phone's cursor: it sends one position a frame, x = the frame's
// number in pixels of a 1920x1080 screen and y = how many own player objects this phone had
// before, so each move tells which connection sent it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <vector>

#include "connection/network_player_manager.h"
#include "core/mouse_injector.h"
#include "core/net/network.h"
#include "core/network_behaviour.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "desktop/server_cursor_command.h"
#include "desktop/server_cursor_select.h"
#include "link/client_cursor.h"
#include "link/player_template.h"
#include "platform/enet/enet_transport.h"
#include "platform/headless/headless_display.h"
#include "support/subscriptions.h"

namespace tiltaim::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Move {
  Clock::time_point at;
  int x = 0;
  int y = 0;
};

class StampingInjector final : public MouseInjector {
 public:
  std::vector<Move> moves;
  VoidResult move_to(int x_px, int y_px) override {
    moves.push_back({Clock::now(), x_px, y_px});
    return {};
  }
  VoidResult set_button(MouseButton, ButtonState) override { return {}; }
};

// Index 0 of the player object: the registry entry's place, with no state.
class SlotStandIn : public NetworkBehaviour {
  TILTAIM_COMPONENT(SlotStandIn)
};

// Index 1: the cursor's wire form, phone side only.
class PointerStandIn : public NetworkBehaviour {
  TILTAIM_COMPONENT(PointerStandIn)

 public:
  // The column this phone's positions aim at; -1: the frame's number.
  int column = -1;
  int generation = 0;
  int* own_objects = nullptr;  // this phone's own player objects so far

  bool on_serialize(Writer&, StatePart) override { return false; }
  void on_deserialize(Reader& r, StatePart part) override {
    if (part == StatePart::Full) {
      (void)r.read_i32();
    } else if (r.read_packed_u32() & 1u) {
      (void)r.read_i32();
    }
  }

 protected:
  void declare_remote_calls(RemoteCallTable& calls) override {
    calls.command("CmdUpdateMousePosition", &PointerStandIn::unused, Delivery::UnreliableSequenced);
    calls.rpc("RpcFireDone", &PointerStandIn::fire_done);
  }
  void on_start_local_player() override { generation = (*own_objects)++; }
  void on_late_update() override {
    if (!has_authority()) return;
    const int x = column >= 0 ? column : static_cast<int>(frame_ % 1900);
    ++frame_;
    send_command("CmdUpdateMousePosition", (static_cast<float>(x) + 0.5f) / 1920.0f,
                 (static_cast<float>(generation) + 0.5f) / 1080.0f);
  }

 private:
  void unused(float, float) {}
  void fire_done() {}
  std::uint64_t frame_ = 0;
};

// Long transport timeouts: only the goodbye rules can bring the pointer back this soon.
NetworkConfig enet_config(std::function<void(GameObject&)> player) {
  NetworkConfig c = link_network_config();
  c.bind_address = "127.0.0.1";
  c.timeout_min_ms = 5000;
  c.timeout_max_ms = 10000;
  c.player_template = std::move(player);
  return c;
}

struct Phone {
  Phone(int column, std::uint16_t port) {
    auto owned = std::make_unique<EnetTransport>();
    transport = owned.get();
    layer =
        std::make_unique<NetworkLayer>(std::move(owned), enet_config([this, column](GameObject& o) {
                                         o.add_component<SlotStandIn>();
                                         auto& pointer = o.add_component<PointerStandIn>();
                                         pointer.column = column;
                                         pointer.own_objects = &own_objects;
                                       }));
    layer->set_network_address("127.0.0.1:" + std::to_string(port));
  }
  EnetTransport* transport = nullptr;
  std::unique_ptr<NetworkLayer> layer;
  int own_objects = 0;
};

enum class Forged { ToTheDesktop, ToThePhone };

class ForgedDisconnect : public ::testing::TestWithParam<Forged> {
 protected:
  ForgedDisconnect() : desktop_(make_desktop(desktop_transport_)), scoped_(services()) {
    desktop_->attach(runtime_);
    EXPECT_TRUE(desktop_->start_server());
    GameObject& o = runtime_.create_object("ServerCursor");
    auto& command = o.add_component<ServerCursorCommand>();
    auto& select = o.add_component<ServerCursorSelect>();
    select._serverCursorCommand = Ref(&command);
  }
  ~ForgedDisconnect() override {
    for (Phone* p : {older_.get(), driving_.get()})
      if (p) p->layer->stop_client();
  }

  static std::unique_ptr<NetworkLayer> make_desktop(EnetTransport*& transport) {
    auto owned = std::make_unique<EnetTransport>();
    transport = owned.get();
    return std::make_unique<NetworkLayer>(std::move(owned), enet_config(build_player));
  }
  Platform services() {
    Platform p;
    p.display = &display_;
    p.injector = &injector_;
    p.network = desktop_.get();
    return p;
  }

  void frame() {
    for (Phone* p : {older_.get(), driving_.get()})
      if (p) p->layer->service(0.0);
    desktop_->service(0.0005);
    runtime_.step(1.0f / 60.0f);
  }
  bool pump_until(const std::function<bool()>& done, double timeout_s = 10.0) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeout_s));
    while (!done()) {
      if (Clock::now() > deadline) return false;
      frame();
    }
    return true;
  }

  std::unique_ptr<Phone> connect(int column) {
    auto phone = std::make_unique<Phone>(column, desktop_->server_port());
    phone->layer->attach(runtime_);
    EXPECT_TRUE(phone->layer->start_client());
    return phone;
  }
  ClientCursor* driving_cursor() const { return ServerCursorSelect::state()._currentCursor.get(); }

  // Sends, from `from`'s socket (so with the source address and port the receiver expects),
  // an ENet disconnect for every peer index below `peers` and every session value.
  static void forge_disconnects(int from, std::uint16_t to_port, int peers) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(to_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int peer = 0; peer < peers; ++peer)
      for (int session = 0; session < 4; ++session) {
        const int header = peer | (session << 12);
        // ENet's header without a sent time, then a disconnect command (4) marked unsequenced
        // (0x40), channel 0xFF, sequence 0, and any data: every field in network order.
        const std::array<std::uint8_t, 10> datagram = {static_cast<std::uint8_t>(header >> 8),
                                                       static_cast<std::uint8_t>(header & 0xFF),
                                                       0x44,
                                                       0xFF,
                                                       0,
                                                       0,
                                                       0x42,
                                                       0x59,
                                                       0x45,
                                                       0x31};
        ASSERT_EQ(::sendto(from, datagram.data(), datagram.size(), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(datagram.size()));
      }
  }
  static std::uint16_t port_of(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    EXPECT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size), 0);
    return ntohs(local.sin_port);
  }

  HeadlessDisplay display_{{1920, 1080}};
  StampingInjector injector_;
  EnetTransport* desktop_transport_ = nullptr;
  // NOTE: every layer outlives the runtime it is attached to.
  std::unique_ptr<NetworkLayer> desktop_;
  std::unique_ptr<Phone> older_, driving_;
  ScopedPlatform scoped_;
  Runtime runtime_;
};

TEST_P(ForgedDisconnect, CostsTheDrivingPhoneAMomentOfPointerAndNeverItsRole) {
  // An older phone aims at column 1900; the newer one drives.
  older_ = connect(1900);
  ASSERT_TRUE(pump_until([&] { return older_->layer->is_client_connected(); }));
  driving_ = connect(-1);
  ASSERT_TRUE(pump_until([&] {
    return driving_->layer->is_client_connected() && !injector_.moves.empty() &&
           injector_.moves.back().y == 0;
  }));
  const size_t driven_from = injector_.moves.size();
  ClientCursor* const cursor = driving_cursor();
  ASSERT_NE(cursor, nullptr);
  int left = 0;
  Subscriptions subscriptions;
  subscriptions.add(NetworkPlayerManager::state().DisconectedPlayerCallback,
                    [&](GameObject*) { ++left; });

  const auto forged_at = Clock::now();
  if (GetParam() == Forged::ToTheDesktop)
    forge_disconnects(driving_->transport->wait_descriptor(), desktop_->server_port(), 8);
  else
    forge_disconnects(desktop_transport_->wait_descriptor(),
                      port_of(driving_->transport->wait_descriptor()), 1);
  // Back when a position of the phone's second own object moves the cursor.
  const auto back = [&] {
    for (const Move& m : injector_.moves)
      if (m.y == 1 && m.at >= forged_at) return true;
    return false;
  };
  bool role_kept = true;
  ASSERT_TRUE(pump_until([&] {
    role_kept = role_kept && driving_cursor() == cursor;
    return back();
  })) << "the pointer did not come back";
  const Move* first = nullptr;
  for (const Move& m : injector_.moves)
    if (m.y == 1 && m.at >= forged_at) {
      first = &m;
      break;
    }
  const double outage_s = std::chrono::duration<double>(first->at - forged_at).count();
  std::cout << "pointer back " << outage_s * 1000.0 << " ms after the forged disconnect\n";
  RecordProperty("pointer_back_ms", std::to_string(outage_s * 1000.0));
  // Generous for a loaded machine, and still far below the 5 s the timeouts would take.
  EXPECT_LT(outage_s, 1.0);

  EXPECT_TRUE(role_kept) << "the driving role went elsewhere meanwhile";
  EXPECT_EQ(left, 0) << "nobody left";
  EXPECT_EQ(desktop_->stats().resumed, 1u);
  EXPECT_EQ(driving_->layer->stats().resumed, 1u);
  for (size_t i = driven_from; i < injector_.moves.size(); ++i)
    EXPECT_NE(injector_.moves[i].x, 1900) << "the older phone drove meanwhile";
}

INSTANTIATE_TEST_SUITE_P(Directions, ForgedDisconnect,
                         ::testing::Values(Forged::ToTheDesktop, Forged::ToThePhone),
                         [](const auto& info) {
                           return info.param == Forged::ToTheDesktop ? "ToTheDesktop"
                                                                     : "ToThePhone";
                         });

}  // namespace
}  // namespace tiltaim::test
