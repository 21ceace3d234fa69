// The networking layer's rules that need no real network, on the in-process loopback transport:
// a server and phones in one process, each with its own runtime, stepped frame by frame.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/log.h"
#include "core/net/network_identity.h"
#include "net_side.h"
#include "platform/loopback/loopback_transport.h"

namespace tiltaim::test {
namespace {

// Everything a test makes here meets on one wire_, and one LogCapture collects the lines of server
// and phones alike. The sides are locals of the test body, so they go before the fixture's members
// do, and the wire outlives the layers using it.
class LoopbackNetworkTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the transport moves into the side. It is kept in creation
  // order, so a test that makes its server first finds the server at index 0 and its first phone
  // at 1, valid while that side lives.
  std::unique_ptr<NetSide> make_side(NetworkConfig config = test_network_config()) {
    auto transport = std::make_unique<LoopbackTransport>(wire_);
    transports_.push_back(transport.get());
    return std::make_unique<NetSide>(std::move(transport), std::move(config));
  }
  // The server must have been started already: its config asks for port 0, so the real port is
  // known only then. A true start_client means just that the attempt began; joining or being
  // refused takes frames on both sides.
  std::unique_ptr<NetSide> make_phone(NetSide& server,
                                      NetworkConfig config = test_network_config()) {
    auto phone = make_side(std::move(config));
    phone->layer().set_network_address("127.0.0.1:" + std::to_string(server.layer().server_port()));
    EXPECT_TRUE(phone->layer().start_client());
    return phone;
  }
  // Frames on every side, in turn, a fixed number of times (the loopback delivers at once).
  void frames(std::initializer_list<NetSide*> sides, int count = 4) {
    // The count is of rounds, not of single frames: two sides with the default 4 get 8 frame
    // calls, alternating in list order. The zero wait keeps the test from sleeping.
    for (int i = 0; i < count; ++i)
      for (NetSide* side : sides) side->frame(0.0);
  }

  LogCapture log_;
  LoopbackNetwork wire_;
  std::vector<LoopbackTransport*> transports_;
};

TEST_F(LoopbackNetworkTest, AFullServerRefusesOneMorePhoneWithTheReasonAndKeepsTheOthers) {
  NetworkConfig config = test_network_config();
  config.max_connections = 1;
  auto server = make_side(config);
  ASSERT_TRUE(server->layer().start_server());
  auto first = make_phone(*server);
  frames({server.get(), first.get()});
  ASSERT_NE(first->local_player(), nullptr);
  auto second = make_phone(*server);
  frames({server.get(), first.get(), second.get()});
  EXPECT_FALSE(second->layer().active());
  EXPECT_EQ(second->layer().last_client_stop(), ClientStopReason::ServerFull);
  EXPECT_EQ(
      log_.count_containing(LogLevel::Error, "refused this client: it already serves its 1 phones"),
      1);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "all 1 connection slots are taken"), 1);
  EXPECT_TRUE(first->layer().is_client_connected());
  EXPECT_EQ(server->players().size(), 1u);
}

// An accepted connection that ends without a goodbye (here the phone's transport drops it, as
// a forged disconnect would): the phone connects again at once without leaving its scene, and
// the desktop gives it back the same player object; the desktop's goodbye at its stop is a
// real end, not tried again.
TEST_F(LoopbackNetworkTest, AConnectionEndedWithoutAGoodbyeComesBackAtOnceToTheSamePlace) {
  auto server = make_side();
  ASSERT_TRUE(server->layer().start_server());
  auto phone = make_phone(*server);
  frames({server.get(), phone.get()});
  ASSERT_NE(phone->local_player(), nullptr);
  ASSERT_EQ(phone->runtime().active_scene(), "Game");
  const Ref<GameObject> place(&server->players().at(0)->game_object());
  Ref<GameObject> game_marker;
  for (const auto& root : phone->runtime().roots())
    if (root->name() == "game marker") game_marker = Ref<GameObject>(root.get());
  ASSERT_TRUE(game_marker);

  transports_[1]->disconnect(1);
  phone->frame(0.0);
  EXPECT_TRUE(phone->layer().is_client_resuming());
  frames({server.get(), phone.get()});
  EXPECT_TRUE(phone->layer().is_client_connected());
  EXPECT_FALSE(phone->layer().is_client_resuming());
  EXPECT_TRUE(game_marker) << "the scene was not left";
  EXPECT_NE(phone->local_player(), nullptr) << "its player object came again";
  ASSERT_EQ(server->players().size(), 1u);
  EXPECT_EQ(&server->players().at(0)->game_object(), place.get()) << "the same place";
  EXPECT_EQ(server->layer().stats().places_kept, 1u);
  EXPECT_EQ(server->layer().stats().resumed, 1u);
  EXPECT_EQ(phone->layer().stats().resumed, 1u);

  server->layer().stop_server();
  frames({server.get(), phone.get()});
  EXPECT_FALSE(phone->layer().active()) << "a goodbye is not tried again";
  EXPECT_EQ(phone->layer().last_client_stop(), ClientStopReason::ServerClosed);
  EXPECT_EQ(phone->runtime().active_scene(), "Lobby");
}

// Coming back, the phone goes on only with the key the desktop proved before.
TEST_F(LoopbackNetworkTest, ComingBackToAnotherKeyAtTheSameAddressStopsBeforeTheHandshakeEnds) {
  auto server = make_side();
  ASSERT_TRUE(server->layer().start_server());
  const std::uint16_t port = server->layer().server_port();
  auto phone = make_phone(*server);
  frames({server.get(), phone.get()});
  ASSERT_TRUE(phone->layer().is_client_connected());
  transports_[0]->close(0.0);  // the desktop vanishes without a goodbye
  NetworkConfig other = test_network_config();
  other.port = port;
  auto impostor = make_side(other);
  ASSERT_TRUE(impostor->layer().start_server());
  frames({impostor.get(), phone.get()});
  EXPECT_FALSE(phone->layer().active());
  EXPECT_EQ(phone->layer().last_client_stop(), ClientStopReason::KeyChanged);
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "than the desktop it was joined to"), 1);
  EXPECT_TRUE(impostor->players().empty());
}

TEST_F(LoopbackNetworkTest, AStartRequestWhileTheServerRunsKeepsServingItsPhones) {
  auto server = make_side();
  ASSERT_TRUE(server->layer().start_server());
  auto phone = make_phone(*server);
  frames({server.get(), phone.get()});
  // This reference and the port are taken before the second start. As the config asks for any free
  // port, a real restart could end up on another one and would drop the player object.
  const Ref<GameObject> player(&server->players().at(0)->game_object());
  const std::uint16_t port = server->layer().server_port();
  EXPECT_TRUE(server->layer().start_server());
  frames({server.get(), phone.get()});
  EXPECT_EQ(server->layer().server_port(), port);
  EXPECT_TRUE(player) << "the phone's player object is the same one";
  EXPECT_TRUE(phone->layer().is_client_connected());
  // The second start returned true but must not have logged a new start, so the count stays at 1.
  EXPECT_EQ(log_.count_containing(LogLevel::Info, "server started"), 1);
}

TEST_F(LoopbackNetworkTest, StartsThatCannotWorkFailSayingWhy) {
  auto side = make_side();
  for (const char* address : {"", "1.2.3.4:", "1.2.3.4:70000", "1.2.3.4:0", "host:12a", "a b"}) {
    side->layer().set_network_address(address);
    const VoidResult started = side->layer().start_client();
    EXPECT_NE(started.message().find("not an address"), std::string::npos) << address;
    EXPECT_FALSE(side->layer().active()) << address;
  }
  ASSERT_TRUE(side->layer().start_server());
  side->layer().set_network_address("127.0.0.1");
  EXPECT_EQ(side->layer().start_client().message(),
            "cannot start the client: the server already runs; stop it first");
  EXPECT_EQ(log_.errors(), 0) << "the caller decides where a failed start is said";
}

TEST_F(LoopbackNetworkTest, AConnectionThatNeverSaysHelloIsClosed) {
  NetworkConfig config = test_network_config();
  config.handshake_timeout_s = 0.0;
  auto server = make_side(config);
  ASSERT_TRUE(server->layer().start_server());
  // A bare transport connects and stays silent.
  struct Silent final : TransportEvents {
    int disconnects = 0;
    void on_connected(PeerId) override {}
    void on_disconnected(PeerId, DisconnectCause) override { ++disconnects; }
    void on_received(PeerId, std::span<const std::uint8_t>) override {}
  } silent;
  LoopbackTransport raw(wire_);
  ConnectSettings settings;
  settings.port = server->layer().server_port();
  ASSERT_TRUE(raw.connect(settings));
  raw.service(0, silent);
  server->pump_until([&] {
    raw.service(0, silent);
    return silent.disconnects == 1;
  });
  EXPECT_EQ(silent.disconnects, 1);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "it did not finish the handshake within"), 1);
  EXPECT_EQ(server->layer().stats().handshake_timeouts, 1u);
  EXPECT_EQ(server->layer().connection_slots().size(), 16u);
}

// It declares no remote calls and only takes up a place in the component order.
class Marker : public NetworkBehaviour {
  TILTAIM_COMPONENT(Marker)
};

// The template adds no identity itself, yet it must come first on both sides. Marker on the root
// then precedes TestPlayer on the child, an order both sides have to agree on because calls and
// state name a component by its index.
TEST_F(LoopbackNetworkTest, ThePlayerObjectHoldsItsIdentityFirstAndItsComponentsInOrder) {
  NetworkConfig config = test_network_config();
  config.player_template = [](GameObject& player) {
    player.add_component<Marker>();
    player.create_child("hand").add_component<TestPlayer>();
  };
  auto server = make_side(config);
  ASSERT_TRUE(server->layer().start_server());
  auto phone = make_phone(*server, config);
  frames({server.get(), phone.get()});
  for (NetSide* side : {server.get(), phone.get()}) {
    ASSERT_EQ(side->layer().spawned_count(), 1u);
    // The first object spawned has id 1, and the phone knows it by the same id.
    GameObject* object = side->layer().find_object(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->components().front()->type_name(), "NetworkIdentity");
    const auto& networked = object->get_component<NetworkIdentity>()->behaviours();
    ASSERT_EQ(networked.size(), 2u);
    EXPECT_EQ(networked[0]->type_name(), "Marker");
    EXPECT_EQ(networked[1]->type_name(), "TestPlayer");
  }
  TestPlayer* hand = phone->layer().find_object(1)->child(0).get_component<TestPlayer>();
  EXPECT_TRUE(hand->is_local_player()) << "components on children belong to the object too";
  // The call is made on the child's component and must come out at the matching child on the
  // server.
  hand->CmdMove(0.5f, 0.5f);
  frames({phone.get(), server.get()});
  EXPECT_EQ(server->layer().find_object(1)->child(0).get_component<TestPlayer>()->moves.size(), 1u);
}

TEST_F(LoopbackNetworkTest, LostPositionsHoldNothingBackAndEveryPressArrives) {
  auto server = make_side();
  ASSERT_TRUE(server->layer().start_server());
  auto phone = make_phone(*server);
  frames({server.get(), phone.get()});
  // Index 1 is the phone, made after the server. Dropping starts only once it has joined.
  transports_[1]->set_drop_unreliable(true);
  TestPlayer* local = phone->local_player();
  // Moves are declared UnreliableSequenced while fires use the default delivery. Interleaving ten
  // of each shows that ten lost moves neither block nor swallow one of the ten fires.
  for (int i = 0; i < 10; ++i) {
    local->CmdMove(0.1f * static_cast<float>(i), 0.0f);
    local->CmdFire();
  }
  frames({phone.get(), server.get()});
  EXPECT_TRUE(server->players().at(0)->moves.empty());
  EXPECT_EQ(server->players().at(0)->fires, 10);
}

class Throwing : public NetworkBehaviour {
  TILTAIM_COMPONENT(Throwing)
 public:
  int calls = 0;
  void CmdBoom() { send_command("CmdBoom"); }

 protected:
  // The parameter hides the member counter of the same name inside this function.
  void declare_remote_calls(RemoteCallTable& calls) override {
    calls.command("CmdBoom", &Throwing::on_boom);
  }

 private:
  void on_boom() {
    // Counted before the throw, so the test can tell a handler that ran and threw from one that
    // never ran.
    ++calls;
    throw std::runtime_error("boom");
  }
};

TEST_F(LoopbackNetworkTest, AThrowingHandlerIsReportedAndTheNextMessagesStillRun) {
  NetworkConfig config = test_network_config();
  config.player_template = [](GameObject& p) {
    p.add_component<Throwing>();
    p.add_component<TestPlayer>();
  };
  auto server = make_side(config);
  ASSERT_TRUE(server->layer().start_server());
  auto phone = make_phone(*server, config);
  frames({server.get(), phone.get()});
  GameObject* mine = phone->layer().find_object(1);
  // The throwing call goes first, so the fire count below shows whether handling went on past the
  // exception.
  mine->get_component<Throwing>()->CmdBoom();
  mine->get_component<TestPlayer>()->CmdFire();
  frames({phone.get(), server.get()});
  GameObject* theirs = server->layer().find_object(1);
  EXPECT_EQ(theirs->get_component<Throwing>()->calls, 1);
  EXPECT_EQ(theirs->get_component<TestPlayer>()->fires, 1);
  // The runtime files the error under component and command name, together with the exception's
  // text.
  EXPECT_EQ(server->runtime().error_count("Throwing.CmdBoom", "boom"), 1);
}

TEST_F(LoopbackNetworkTest, APlayerObjectDestroyedOnTheServerLeavesEveryPhone) {
  auto server = make_side();
  ASSERT_TRUE(server->layer().start_server());
  auto phone = make_phone(*server);
  frames({server.get(), phone.get()});
  ASSERT_EQ(phone->players().size(), 1u);
  // The object is destroyed through the runtime, not the layer, so the layer has to notice it and
  // tell the phone.
  server->runtime().destroy(server->players().at(0)->game_object());
  frames({server.get(), phone.get()});
  EXPECT_TRUE(server->players().empty());
  EXPECT_TRUE(phone->players().empty());
  // players() looks at the scene; this looks at the layer's own table, which must not keep an
  // entry for the destroyed object.
  EXPECT_EQ(phone->layer().spawned_count(), 0u);
  EXPECT_TRUE(phone->layer().is_client_connected()) << "the connection itself stays";
}

TEST_F(LoopbackNetworkTest, ArgumentsThatDoNotMatchTheDeclarationAreNotSent) {
#ifndef NDEBUG
  GTEST_SKIP() << "a programming error asserts in debug builds";
#else
  // It inherits TestPlayer's declarations, so local_player() finds it and its calls are checked
  // against them. The static_cast below holds because the template adds no other TestPlayer.
  class Mismatched : public TestPlayer {
   public:
    // One float where the declaration takes two, the "ff" in the expected error.
    void send_one() { send_command("CmdMove", 0.5f); }
    void send_unknown() { send_command("CmdNothing"); }
  };
  NetworkConfig config = test_network_config();
  config.player_template = [](GameObject& p) { p.add_component<Mismatched>(); };
  auto server = make_side(config);
  ASSERT_TRUE(server->layer().start_server());
  auto phone = make_phone(*server, config);
  frames({server.get(), phone.get()});
  auto* mine = static_cast<Mismatched*>(phone->local_player());
  ASSERT_NE(mine, nullptr);
  // Taken after joining, so the handshake's own messages do not count against the two bad calls.
  const auto sent = phone->layer().stats().messages_sent;
  mine->send_one();
  mine->send_unknown();
  EXPECT_EQ(phone->layer().stats().messages_sent, sent);
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "declared with \"ff\""), 1);
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "declares no command CmdNothing"), 1);
#endif
}

}  // namespace
}  // namespace tiltaim::test
