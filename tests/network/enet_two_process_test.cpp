// The networking layer over real ENet on 127.0.0.1 between two processes: this test process is
// the server (the desktop), forked children are clients (phones), each with its own runtime.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/log.h"
#include "forked_child.h"
#include "forked_phone.h"
#include "net_side.h"
#include "platform/enet/enet_transport.h"

namespace tiltaim::test {
namespace {

// How long either side waits for something that comes within milliseconds on an idle machine.
// Only a fault ever uses it up: every wait ends on the event it waits for, so a loaded machine
// makes a case slower, never failed.
constexpr double kPatience_s = 60.0;
// The argument of the server's go-ahead call (see go_ahead).
constexpr std::int32_t kGoAhead = -1;

class EnetTwoProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    TestPlayer::fires_in_process = 0;
    TestPlayer::fire_done_in_process.clear();
    server_ = std::make_unique<NetSide>(std::make_unique<EnetTransport>());
    ASSERT_TRUE(server().layer().start_server());
    port_ = server().layer().server_port();
    ASSERT_NE(port_, 0);
  }

  NetSide& server() { return *server_; }

  // A phone: connects, waits for its local player, runs `body`, then stops its client.
  std::unique_ptr<ForkedChild> phone(const PhoneBody& body,
                                     NetworkConfig config = test_network_config()) {
    return fork_phone(
        port_,
        [body](NetSide& side, ChildReport& report, LogCapture& log) {
          body(side, report, log);
          side.layer().stop_client();
        },
        std::move(config));
  }

  // Server frames until `done`, or the timeout.
  bool serve_until(const std::function<bool()>& done, double timeout_s = kPatience_s) {
    return server().pump_until(done, timeout_s);
  }
  // Server frames until the child has ended; its exit code (-1 on timeout).
  int serve_until_exit(ForkedChild& child, double timeout_s = kPatience_s) {
    serve_until([&] { return child.exited(); }, timeout_s);
    return child.exit_code();
  }
  // Tells every phone holding `player` that the server has seen what it needed: phones that
  // wait_for_go_ahead go on (and leave) only then, so the server never has to catch a state
  // that the next frame may already have ended.
  static void go_ahead(TestPlayer& player) { player.RpcFireDone(kGoAhead); }

  LogCapture log_;  // made before the server starts, so its start line is in it
  std::unique_ptr<NetSide> server_;
  std::uint16_t port_ = 0;
};

// Waits in the phone until its local player exists.
TestPlayer* wait_for_local_player(NetSide& side, ChildReport& report) {
  side.pump_until([&] { return side.local_player() != nullptr; }, kPatience_s);
  TestPlayer* local = side.local_player();
  report.check(local != nullptr, "the local player arrived");
  return local;
}

// Waits in the phone for the server's go_ahead.
bool wait_for_go_ahead(NetSide& side, ChildReport& report) {
  const auto arrived = [] {
    const auto& calls = TestPlayer::fire_done_in_process;
    return std::find(calls.begin(), calls.end(), kGoAhead) != calls.end();
  };
  side.pump_until(arrived, kPatience_s);
  return report.check(arrived(), "the server's go-ahead arrived");
}

TEST_F(EnetTwoProcess, ConnectBuildsPlayerObjectsAndTheLocalPlayerOnlyOnItsOwner) {
  LogCapture& log = log_;
  auto child = phone([](NetSide& side, ChildReport& report, LogCapture& child_log) {
    int events = 0;
    side.layer().local_player_started.subscribe([&](GameObject*) { ++events; });
    TestPlayer* local = wait_for_local_player(side, report);
    if (!local) return;
    side.pump_until([&] { return side.runtime().active_scene() == "Game"; }, kPatience_s);
    report.check(side.runtime().active_scene() == "Game", "the phone went to Game");
    report.check(side.layer().is_client_connected(), "is_client_connected");
    report.check(local->is_client() && !local->is_server(), "the copy is a client copy");
    report.check(local->has_authority(), "the owner has authority");
    report.check(local->started_client == 1 && local->started_local == 1,
                 "on_start_client and on_start_local_player ran once");
    report.check(events == 1, "local_player_started was raised once");
    report.check(local->game_object().survives_scene_load(), "the player survives scene loads");
    report.check(side.players().size() == 1, "one player object on the phone");
    report.check(child_log.count_containing(LogLevel::Info, "client connected to 127.0.0.1:") == 1,
                 "one connection line");
    report.say("net_id " + std::to_string(local->net_id()));
    report.say("connected");
    wait_for_go_ahead(side, report);
  });

  ASSERT_TRUE(serve_until([&] { return server().players().size() == 1; }));
  TestPlayer* on_server = server().players().front();
  EXPECT_TRUE(on_server->is_server());
  EXPECT_FALSE(on_server->is_client());
  EXPECT_FALSE(on_server->is_local_player());
  EXPECT_FALSE(on_server->has_authority());
  EXPECT_EQ(on_server->started_server, 1);
  EXPECT_EQ(on_server->connection_to_client(), 1u);
  EXPECT_TRUE(on_server->game_object().survives_scene_load());
  EXPECT_EQ(server().runtime().active_scene(), "Game");

  const auto& slots = server().layer().connection_slots();
  ASSERT_EQ(slots.size(), 16u);
  ASSERT_TRUE(slots[0].has_value());
  EXPECT_EQ(slots[0]->id, 1u);
  EXPECT_EQ(slots[0]->player.get(), &on_server->game_object());
  EXPECT_EQ(slots[0]->address.rfind("127.0.0.1:", 0), 0u);
  EXPECT_EQ(log.count(LogLevel::Info, "server started on port " + std::to_string(port_)), 1);
  EXPECT_EQ(log.count_containing(LogLevel::Info, "connection 1 from 127.0.0.1:"), 1);

  const NetId net_id = on_server->net_id();
  go_ahead(*on_server);
  EXPECT_EQ(serve_until_exit(*child), 0) << child->report();
  EXPECT_TRUE(child->said("net_id " + std::to_string(net_id))) << child->report();
}

TEST_F(EnetTwoProcess, CommandsWithArgumentsReachTheServersCopyInOrder) {
  auto child = phone([](NetSide& side, ChildReport& report, LogCapture&) {
    TestPlayer* local = wait_for_local_player(side, report);
    if (!local) return;
    local->CmdMove(0.25f, -0.75f);
    local->CmdSay("h\xc3\xa9llo");
    local->CmdFire();
    local->CmdMove(1.5f, 0.5f);
    wait_for_go_ahead(side, report);
  });
  ASSERT_TRUE(serve_until([&] {
    auto players = server().players();
    return players.size() == 1 && players[0]->moves.size() == 2;
  }));
  TestPlayer* p = server().players().front();
  EXPECT_EQ(p->moves[0], std::make_pair(0.25f, -0.75f));
  EXPECT_EQ(p->moves[1], std::make_pair(1.5f, 0.5f));
  ASSERT_EQ(p->said.size(), 1u);
  EXPECT_EQ(p->said[0], "h\xc3\xa9llo");
  EXPECT_EQ(p->fires, 1);
  go_ahead(*p);
  EXPECT_EQ(serve_until_exit(*child), 0) << child->report();
}

TEST_F(EnetTwoProcess, RemoteCallsReachEveryClientHoldingTheObject) {
  const PhoneBody body = [](NetSide& side, ChildReport& report, LogCapture&) {
    if (!wait_for_local_player(side, report)) return;
    // Both phones hold both player objects; the call is made on the first phone's object.
    side.pump_until([&] { return side.players().size() == 2; }, kPatience_s);
    if (report.check(side.players().size() == 2, "the phone holds both player objects"))
      report.say("holds both");
    // Counted process-wide: the other phone may leave (and its object go) right after the call.
    side.pump_until([&] { return !TestPlayer::fire_done_in_process.empty(); }, kPatience_s);
    side.pump_for(0.1);
    const auto& calls = TestPlayer::fire_done_in_process;
    report.check(calls.size() == 1 && calls[0] == 42, "one remote call, with its argument");
  };
  auto a = phone(body);
  ASSERT_TRUE(serve_until([&] { return server().players().size() == 1; }));
  auto b = phone(body);
  ASSERT_TRUE(serve_until([&] { return server().players().size() == 2; }));
  ASSERT_TRUE(serve_until([&] { return a->said("holds both") && b->said("holds both"); }))
      << a->report() << b->report();
  server().players().front()->RpcFireDone(42);
  EXPECT_EQ(serve_until_exit(*a), 0) << a->report();
  EXPECT_EQ(serve_until_exit(*b), 0) << b->report();
}

TEST_F(EnetTwoProcess, ReplicatedStateArrivesInFullOnFirstSightThenByMask) {
  // Phone A connects; its object's mode changes; phone B connects later and must read that mode
  // from the full state; then only the score changes, and both phones get an update of bit 2.
  const PhoneBody body = [](NetSide& side, ChildReport& report, LogCapture&) {
    if (!wait_for_local_player(side, report)) return;
    side.pump_until(
        [&] {
          auto players = side.players();
          return players.size() == 2 && players[0]->score == 9;
        },
        kPatience_s);
    auto players = side.players();
    if (!report.check(players.size() == 2, "both objects here")) return;
    TestPlayer* first = players[0];
    report.check(first->mode == 3, "mode 3 on the first object");
    report.check(first->score == 9, "score 9 on the first object");
    report.say("full_states " + std::to_string(first->full_states));
    std::string masks;
    for (auto m : first->update_masks) masks += std::to_string(m) + ",";
    report.say("masks " + masks);
    // Both phones hold the first object until both have read it.
    wait_for_go_ahead(side, report);
  };
  auto a = phone(body);
  ASSERT_TRUE(serve_until([&] { return server().players().size() == 1; }));
  TestPlayer* first = server().players().front();
  first->set_mode(3);
  server().pump_for(0.2);
  auto b = phone(body);
  ASSERT_TRUE(serve_until([&] { return server().players().size() == 2; }));
  server().pump_for(0.2);
  first->set_score(9);
  EXPECT_EQ(first->dirty_mask(), TestPlayer::kScoreBit);
  server().frame();
  EXPECT_EQ(first->dirty_mask(), 0u) << "the mask is cleared once sent";
  ASSERT_TRUE(serve_until([&] { return a->said("masks") && b->said("masks"); }))
      << a->report() << b->report();
  go_ahead(*first);
  EXPECT_EQ(serve_until_exit(*a), 0) << a->report();
  EXPECT_EQ(serve_until_exit(*b), 0) << b->report();
  // A saw the object first with mode 0, then the mode update (1) and the score update (2).
  EXPECT_TRUE(a->said("full_states 1")) << a->report();
  EXPECT_TRUE(a->said("masks 1,2,")) << a->report();
  // B read mode 3 from the full state and got only the score update.
  EXPECT_TRUE(b->said("full_states 1")) << b->report();
  EXPECT_TRUE(b->said("masks 2,")) << b->report();
}

TEST_F(EnetTwoProcess, SendingInTheWrongRoleLogsTheRuleAndSendsNothing) {
  auto child = phone([](NetSide& side, ChildReport& report, LogCapture& log) {
    TestPlayer* local = wait_for_local_player(side, report);
    if (!local) return;
    local->RpcFireDone(1);
    report.check(log.count(LogLevel::Error, "RPC Function RpcFireDone called on client.") == 1,
                 "the client-side rpc line");
    report.say("rpc tried");
    wait_for_go_ahead(side, report);
  });
  ASSERT_TRUE(serve_until([&] { return child->said("rpc tried"); }));
  LogCapture log;
  TestPlayer* on_server = server().players().front();
  const auto sent = server().layer().stats().messages_sent;
  on_server->CmdFire();
  EXPECT_EQ(log.count(LogLevel::Error, "Command function CmdFire called on server."), 1);
  EXPECT_EQ(server().layer().stats().messages_sent, sent);
  // Read before the child leaves: its departure destroys the server's copy of the player.
  EXPECT_EQ(on_server->fire_done.size(), 0u);
  go_ahead(*on_server);
  EXPECT_EQ(serve_until_exit(*child), 0) << child->report();
}

TEST_F(EnetTwoProcess, AStopDeliversWhatWasSentBeforeItAndClearsBothSides) {
  LogCapture& log = log_;
  auto child = phone([](NetSide& side, ChildReport& report, LogCapture& child_log) {
    TestPlayer* local = wait_for_local_player(side, report);
    if (!local) return;
    side.pump_until([&] { return side.runtime().active_scene() == "Game"; }, kPatience_s);
    // The server holds the player object before the phone goes: a loaded server may otherwise
    // take the connection, the commands and the close in one frame and never see the object.
    if (!wait_for_go_ahead(side, report)) return;
    // Sent right before the stop: a deliberate stop must still deliver all of it.
    for (int i = 0; i < 50; ++i) local->CmdFire();
    const Ref<GameObject> object(&local->game_object());
    side.layer().stop_client();
    report.check(!side.layer().active(), "inactive after stop_client");
    side.frame();
    report.check(!object, "the player object is destroyed");
    report.check(side.players().empty(), "no player objects left");
    report.check(side.runtime().active_scene() == "Lobby", "back in Lobby");
    report.check(child_log.count(LogLevel::Info, "client stopped") == 1, "one stop line");
  });
  ASSERT_TRUE(serve_until([&] { return server().players().size() == 1; }));
  const Ref<GameObject> object(&server().players().front()->game_object());
  go_ahead(*server().players().front());
  ASSERT_TRUE(serve_until([&] { return !object; }));
  EXPECT_EQ(TestPlayer::fires_in_process, 50);
  EXPECT_EQ(serve_until_exit(*child), 0) << child->report();
  EXPECT_TRUE(server().players().empty());
  EXPECT_FALSE(server().layer().connection_slots()[0].has_value());
  EXPECT_EQ(log.count(LogLevel::Info, "connection 1 closed (its phone said goodbye)"), 1);
}

}  // namespace
}  // namespace tiltaim::test
