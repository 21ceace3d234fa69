// The networking layer against peers that break the rules, over real ENet between two
// processes: the receiving side's transport-rule lines, refused commands for another
// connection's object, malformed input counted and dropped, version refusal, and peers that
// stop or vanish.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/log.h"
#include "forked_child.h"
#include "forked_phone.h"
#include "net_side.h"
#include "platform/enet/enet_transport.h"
#include "raw_peer.h"
#include "support/process.h"

namespace tiltaim::test {
namespace {

// Encodes through the same Writer that builds the messages, so these bytes pass as a valid
// argument for RpcFireDone, unlike the hand-written byte lists used for the malformed cases.
std::vector<std::uint8_t> i32_bytes(std::int32_t v) {
  Writer w;
  w.write_i32(v);
  return {w.bytes().begin(), w.bytes().end()};
}

// Serves frames on `side` until `done` (real-time bound).
bool until(NetSide& side, const std::function<bool()>& done, double timeout_s = 10.0) {
  return side.pump_until(done, timeout_s);
}

// The child opens two connections, waits until each has its player object, then sends seven calls:
// one from Y and six from X. The server must sort each bad one into exactly one counter (1
// refused, 1 wrong role, 1 unknown target, 3 malformed) and still run the seventh.
TEST(EnetRoguePeer, ServerRefusesForeignCommandsAndDropsWhatIsMalformedOrMisdirected) {
  LogCapture log;
  NetSide server(std::make_unique<EnetTransport>());
  ASSERT_TRUE(server.layer().start_server());
  const std::uint16_t port = server.layer().server_port();

  // The port is captured by value because the body runs in another process, where it needs nothing
  // else from this one.
  ForkedChild child([port](ChildReport& report) {
    RawPeer raw;
    // Two connections from one rogue: X and Y.
    ConnectSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    RawPeer other;
    if (!report.check(raw.transport.connect(settings).ok(), "connect X")) return;
    if (!report.check(other.transport.connect(settings).ok(), "connect Y")) return;
    auto pump = [&](const std::function<bool()>& done) {
      // Both peers are serviced in every turn, since ENet sends and receives only while its host
      // is serviced. The limit counts turns, not seconds.
      for (int i = 0; i < 5000 && !done(); ++i) {
        raw.service();
        other.service();
      }
      return done();
    };
    if (!report.check(pump([&] { return !raw.connected.empty() && !other.connected.empty(); }),
                      "both connected"))
      return;
    const PeerId x = raw.connected[0], y = other.connected[0];
    raw.hello(x);
    other.hello(y);
    // The commands must wait for this: before the spawn arrives there is no object id to aim at.
    if (!report.check(pump([&] {
                        return raw.first<SpawnMessage>(x, true) &&
                               other.first<SpawnMessage>(y, true);
                      }),
                      "both have their player objects"))
      return;
    // The id comes from the server's own spawn message, so Y's command names an object that
    // exists. It therefore tests ownership and doesn't end up under unknown_target.
    const NetId x_object = raw.first<SpawnMessage>(x, true)->net_id;
    report.say("x_object " + std::to_string(x_object));
    // Y commands X's object: refused.
    other.send(y, call_message(MessageType::Command, x_object, 0, "CmdFire"));
    // X: malformed, truncated, a remote call to the server, an unknown object, bad arguments.
    raw.send_bytes(x, {0xEE});
    // The type is valid but one byte follows it, so reading the header fails. This is a different
    // path from the unknown type above, though both count as malformed.
    raw.send_bytes(x, {static_cast<std::uint8_t>(MessageType::Command), 0x01});
    // Name, target and argument are all valid here, so the direction is the one thing wrong with
    // it: a remote call runs on clients, and the server counts it under wrong_role.
    raw.send(x, call_message(MessageType::Rpc, x_object, 0, "RpcFireDone", i32_bytes(1)));
    raw.send(x, call_message(MessageType::Command, 999, 0, "CmdFire"));
    // Target and sender are right, but CmdMove takes two floats and three bytes can't hold them.
    // The command has to fail while its arguments are read, before the method runs.
    raw.send(x, call_message(MessageType::Command, x_object, 0, "CmdMove", {1, 2, 3}));
    // And one good command, which must still be served.
    raw.send(x, call_message(MessageType::Command, x_object, 0, "CmdFire"));
    // Sending queues the packets; these turns push them out before the parent is told that they
    // were sent.
    for (int i = 0; i < 200; ++i) {
      raw.service();
      other.service();
    }
    report.say("sent");
    // The condition is never true, so this uses up its turns just to keep both connections
    // serviced while the server works through the calls. The parent kills the child when it is
    // done.
    pump([] { return false; });
  });

  ASSERT_TRUE(until(server, [&] { return child.said("sent"); })) << child.report();
  // The two connections are not ordered with each other: wait for both to be handled.
  ASSERT_TRUE(until(server, [&] {
    // X's good command was sent last, so once it has run, X's bad messages before it have been
    // dealt with. Y's refusal is waited for separately. Had Y's command run as well, refused would
    // stay 0 and the wait would time out.
    for (TestPlayer* p : server.players())
      if (p->fires == 1) return server.layer().stats().refused == 1;
    return false;
  }));
  const auto& stats = server.layer().stats();
  EXPECT_EQ(stats.refused, 1u);
  EXPECT_EQ(stats.wrong_role, 1u);
  EXPECT_EQ(stats.unknown_target, 1u);
  EXPECT_EQ(stats.malformed, 3u);  // the unknown type, the truncated command, CmdMove's arguments
  // Matched only up to the connection number, because which of X and Y the server numbers first is
  // not settled here.
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "refused command CmdFire from connection "), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "RPC RpcFireDone called on server."), 1);
  for (TestPlayer* p : server.players()) EXPECT_TRUE(p->moves.empty());
  // Summed over both players, so a command that ran on the wrong object would show up too.
  int total_fires = 0;
  for (TestPlayer* p : server.players()) total_fires += p->fires;
  EXPECT_EQ(total_fires, 1) << "only X's own command ran";
  child.kill_now();
}

TEST(EnetRoguePeer, ClientDropsCommandsAndMalformedStateFromItsServer) {
  // This process is a hand-driven server; the child is a real phone.
  RawPeer raw(HandshakeRole::Responder);
  // Port 0 lets the system pick a free one. The socket must be listening before local_port() can
  // tell the phone where to connect.
  ListenSettings listen;
  listen.bind_address = "127.0.0.1";
  listen.port = 0;
  ASSERT_TRUE(raw.transport.listen(listen));
  const std::uint16_t port = raw.transport.local_port();

  auto child = fork_phone(port, [](NetSide& side, ChildReport& report, LogCapture& log) {
    // The good remote call is the last message the server side sends, so its arrival means the bad
    // ones before it have been handled and the counters can be read.
    side.pump_until([&] { return !TestPlayer::fire_done_in_process.empty(); });
    // A little longer, so that a second, unwanted call would still be seen by the check for
    // exactly one.
    side.pump_for(0.1);
    const auto& stats = side.layer().stats();
    report.check(log.count(LogLevel::Error, "Command CmdFire called on client.") == 1,
                 "the client-side command line");
    report.check(stats.wrong_role == 1, "one wrong-role drop");
    report.check(stats.malformed == 3,
                 "three malformed: short state, spawn mismatch, bad args, got " +
                     std::to_string(stats.malformed));
    report.check(stats.unknown_target == 1, "one unknown object");
    report.check(TestPlayer::fire_done_in_process == std::vector<std::int32_t>{5},
                 "the good remote call ran, once");
    TestPlayer* local = side.local_player();
    // Mode 7 is the first number of the state sent with the spawn. The short update must not have
    // disturbed it, and fires at 0 shows that the server's CmdFire was dropped.
    report.check(local && local->mode == 7 && local->fires == 0,
                 "full state read; the command did not run");
    report.check(side.players().size() == 1, "the mismatched spawn left no object");
  });

  auto pump = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) raw.service();
    return done();
  };
  // A connection alone is not enough: the session's handshake has to be established before
  // messages are sent. The emptiness test comes first because it guards the index.
  ASSERT_TRUE(
      pump([&] { return !raw.connected.empty() && raw.sessions.established(raw.connected[0]); }));
  const PeerId phone = raw.connected[0];
  raw.send(phone, welcome_message(1));
  // Two 32-bit numbers, the first being the mode. The bytes are copied into a vector because the
  // Writer ends with the lambda.
  const std::vector<std::uint8_t> state = [] {
    Writer s;
    s.write_i32(7);
    s.write_i32(0);
    return std::vector<std::uint8_t>(s.bytes().begin(), s.bytes().end());
  }();
  // One state for one component, marked as the phone's own player, so object 5 becomes the local
  // player that the later messages aim at.
  raw.send(phone, spawn_message(5, true, {state}));
  raw.send(phone, call_message(MessageType::Command, 5, 0, "CmdFire"));
  // A state update whose component bytes stop short of the mode it announces.
  StateMessage update;
  update.net_id = 5;
  update.components = 1;
  // The first byte is the mask with the mode's bit, and a single byte follows where the mode needs
  // a 32-bit number.
  const std::vector<std::uint8_t> short_update = {0x01, 0x07};
  update.states[0] = short_update;
  Writer w;
  encode_state(w, update);
  raw.send(phone, w);
  // A spawn with two components where the phone's template builds one.
  raw.send(phone, spawn_message(6, false, {state, state}));
  // Two bytes where RpcFireDone takes a 32-bit number: the third malformed message.
  raw.send(phone, call_message(MessageType::Rpc, 5, 0, "RpcFireDone", {1, 2}));
  // The state bytes are still the short ones, yet this must count as an unknown target and not as
  // a fourth malformed message: the object is looked up before its state is read.
  update.net_id = 77;
  // Without this, the second message would be appended to the first one's bytes.
  w.clear();
  encode_state(w, update);
  raw.send(phone, w);
  // Must stay last: the phone stops waiting when this call arrives.
  raw.send(phone, call_message(MessageType::Rpc, 5, 0, "RpcFireDone", i32_bytes(5)));
  ASSERT_TRUE(pump([&] { return child->exited(); }));
  // The phone's checks run in its own process; they reach this test through the exit code, with
  // the report as the explanation.
  EXPECT_EQ(child->exit_code(), 0) << child->report();
}

TEST(EnetRoguePeer, APeerOfAnotherVersionIsRefusedWithALineOnBothSides) {
  LogCapture log;
  NetSide server(std::make_unique<EnetTransport>());
  ASSERT_TRUE(server.layer().start_server());
  const std::uint16_t port = server.layer().server_port();
  NetworkConfig config = test_network_config();
  // Only the phone gets this config. The server keeps the current version, so the two differ by
  // exactly one.
  config.protocol_version = kNetworkProtocolVersion + 1;
  const PhoneBody refused = [](NetSide& side, ChildReport& report, LogCapture& child_log) {
    // The phone never stops itself here; the refusal has to make its layer inactive.
    side.pump_until([&] { return !side.layer().active(); });
    report.check(!side.layer().active(), "the refused client stopped");
    report.check(side.layer().last_client_stop() == ClientStopReason::VersionMismatch &&
                     !is_passing(side.layer().last_client_stop()),
                 "stopped for a version mismatch, not a passing reason");
    // In the phone's line "it" is the server, with the current version. The server's line, checked
    // below, has the two numbers the other way round.
    report.check(
        child_log.count_containing(
            LogLevel::Error, "refused this client: it speaks protocol version " +
                                 std::to_string(kNetworkProtocolVersion) + ", this client speaks " +
                                 std::to_string(kNetworkProtocolVersion + 1)) == 1,
        "the phone says why");
    report.check(side.players().empty(), "no player objects");
    report.check(side.runtime().active_scene() == "Lobby", "still in Lobby");
  };
  auto child = fork_phone(port, refused, config);
  ASSERT_TRUE(until(server, [&] { return child->exited(); }));
  EXPECT_EQ(child->exit_code(), 0) << child->report();
  EXPECT_EQ(log.count_containing(LogLevel::Error, "it speaks protocol version " +
                                                      std::to_string(kNetworkProtocolVersion + 1) +
                                                      ", this server speaks " +
                                                      std::to_string(kNetworkProtocolVersion)),
            1);
  EXPECT_TRUE(server.players().empty());
}

TEST(EnetRoguePeer, AServerThatStopsSendsItsPhonesBackToTheLobby) {
  NetSide server(std::make_unique<EnetTransport>());
  ASSERT_TRUE(server.layer().start_server());
  const std::uint16_t port = server.layer().server_port();
  auto child = fork_phone(port, [](NetSide& side, ChildReport& report, LogCapture& log) {
    // Both must hold before the server stops, otherwise the later checks for no players and for
    // Lobby could pass without anything having changed.
    side.pump_until([&] { return side.runtime().active_scene() == "Game" && side.local_player(); });
    report.say("connected");
    side.pump_until([&] { return !side.layer().active(); });
    // Objects and scene are read one frame after the stop, as the server side below does too.
    side.frame();
    report.check(side.players().empty(), "player objects gone");
    report.check(side.runtime().active_scene() == "Lobby", "back in Lobby");
    report.check(log.count_containing(LogLevel::Info, "ended the connection on purpose") == 1,
                 "the phone says the server closed it");
    report.check(side.layer().last_client_stop() == ClientStopReason::ServerClosed,
                 "stopped because the server closed it");
  });
  ASSERT_TRUE(until(server, [&] { return child->said("connected"); }));
  server.layer().stop_server();
  server.frame();
  EXPECT_TRUE(server.players().empty());
  EXPECT_EQ(server.runtime().active_scene(), "Lobby");
  // The server keeps running frames after its stop, until the phone has seen the close and ended.
  ASSERT_TRUE(until(server, [&] { return child->exited(); }));
  EXPECT_EQ(child->exit_code(), 0) << child->report();
}

TEST(EnetRoguePeer, AVanishedPhoneIsNoticedWithinTheTimeoutAndLeavesAtTheEndOfItsGrace) {
  LogCapture log;
  NetworkConfig config = test_network_config();
  // The log line checked at the end quotes this value as "1 s", so the two must change together.
  config.loss_grace_s = 1.0;
  NetSide server(std::make_unique<EnetTransport>(), config);
  ASSERT_TRUE(server.layer().start_server());
  const std::uint16_t port = server.layer().server_port();
  auto child = fork_phone(port, [](NetSide& side, ChildReport& report, LogCapture&) {
    side.pump_until([&] { return side.local_player() != nullptr; });
    report.say("connected");
    side.pump_for(30.0);  // killed long before this ends
  });
  // The phone's word alone is not enough: the server's own count of one player is what the later
  // checks start from.
  ASSERT_TRUE(
      until(server, [&] { return child->said("connected") && server.players().size() == 1; }));
  child->kill_now();
  const auto killed = std::chrono::steady_clock::now();
  // Waits up to 8 s although the limit is 5 s, so a loss noticed after, say, 6 s fails below with
  // the measured time instead of as a bare timeout.
  ASSERT_TRUE(until(
      server, [&] { return server.layer().stats().places_kept == 1; }, 8.0));
  const double noticed_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
  EXPECT_LT(noticed_s, 5.0);
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "ended without the phone's goodbye (lost)"), 1);
  EXPECT_EQ(server.players().size(), 1u) << "its place is kept for it to come back";
  // During the grace both the player object and the slot remain; after it both must be gone.
  EXPECT_TRUE(server.layer().connection_slots()[0].has_value());
  ASSERT_TRUE(until(
      server, [&] { return server.players().empty(); }, 8.0));
  EXPECT_EQ(log.count_containing(LogLevel::Info, "its phone did not come back within 1 s"), 1);
  EXPECT_FALSE(server.layer().connection_slots()[0].has_value());
}

TEST(EnetRoguePeer, APhoneNoticesAVanishedDesktopTriesItAgainAtOnceThenGoesBackToTheLobby) {
  // The desktop is the child here, so that it can vanish.
  ForkedChild desktop([&](ChildReport& report) {
    // Built inside the child, so that the kill takes the server's socket with it and no goodbye is
    // sent.
    NetSide side(std::make_unique<EnetTransport>());
    if (!report.check(side.layer().start_server().ok(), "start_server")) return;
    report.say("port " + std::to_string(side.layer().server_port()));
    side.pump_for(30.0);
  });
  // The child picks its port, so it has to be read from the child's report; 0 means that none was
  // given.
  const std::uint16_t port = desktop.said_port();
  ASSERT_NE(port, 0);
  LogCapture log;
  NetSide phone(std::make_unique<EnetTransport>());
  phone.layer().set_network_address("127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(phone.layer().start_client());
  ASSERT_TRUE(until(phone, [&] { return phone.local_player() != nullptr; }));
  ASSERT_TRUE(until(phone, [&] { return phone.runtime().active_scene() == "Game"; }));
  desktop.kill_now();
  // First stage: the loss is noticed and the client resumes by itself, with its scene unchanged.
  // The second stage begins when the new attempt fails too, as nothing listens any more.
  ASSERT_TRUE(until(
      phone, [&] { return phone.layer().is_client_resuming(); }, 8.0));
  EXPECT_EQ(phone.runtime().active_scene(), "Game") << "it stays while it connects again";
  EXPECT_EQ(log.count_containing(LogLevel::Warning,
                                 "ended without the desktop's goodbye (lost): connecting again "
                                 "at once"),
            1);
  ASSERT_TRUE(until(
      phone, [&] { return !phone.layer().active(); }, 8.0));
  phone.frame();
  EXPECT_TRUE(phone.players().empty());
  EXPECT_EQ(phone.runtime().active_scene(), "Lobby");
  // The reason comes from the failed new attempt, not from the loss that led to it.
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::ConnectFailed);
}

TEST(EnetRoguePeer, AConnectionAttemptWithoutAnswerStopsTheClientWhereItIs) {
  LogCapture log;
  NetworkConfig config = test_network_config();
  // Short timeouts make ENet give up well inside the 5 s wait below.
  config.timeout_min_ms = 200;
  config.timeout_max_ms = 500;
  NetSide phone(std::make_unique<EnetTransport>(), config);
  // A Ref turns false once its object is destroyed, so a second load of Lobby would show here even
  // though the scene's name would be the same.
  const Ref<GameObject> lobby(phone.runtime().roots().front().get());
  const HeldUdpPort silent;  // bound, and nothing there ever answers
  phone.layer().set_network_address("127.0.0.1:" + std::to_string(silent.port()));
  ASSERT_TRUE(phone.layer().start_client());
  // Starting succeeds before any answer: the layer is active while the attempt runs, but not yet
  // connected.
  EXPECT_TRUE(phone.layer().active());
  EXPECT_FALSE(phone.layer().is_client_connected());
  ASSERT_TRUE(until(
      phone, [&] { return !phone.layer().active(); }, 5.0));
  phone.frame();
  EXPECT_EQ(log.count_containing(LogLevel::Error, "could not connect to 127.0.0.1:"), 1);
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::ConnectFailed);
  EXPECT_TRUE(lobby) << "the lobby was not loaded again";
}

}  // namespace
}  // namespace tiltaim::test

namespace tiltaim::test {
namespace {

// Holds a port first and then listens on the same one. The whole message is compared, so any
// change to its wording has to be made here as well.
TEST(EnetServer, APortAnotherProgramHoldsIsRefusedNamingThePortAndWhatToDo) {
  const HeldUdpPort taken;
  ListenSettings settings;
  settings.port = static_cast<std::uint16_t>(taken.port());
  EnetTransport transport;
  const VoidResult listening = transport.listen(settings);
  EXPECT_EQ(listening.message(),
            "cannot start the server on UDP port " + std::to_string(taken.port()) +
                ": another program holds the port, or it is not allowed; close that program or "
                "choose another port (--port N)");
  // A failed listen must leave the transport closed, not half open.
  EXPECT_FALSE(transport.is_open());
}

}  // namespace
}  // namespace tiltaim::test
