// The pointer stream over a lossy link: a desktop and a phone in two network namespaces joined
// by a veth pair, with nftables dropping a share of the UDP packets each side receives from the
// first packet on, so the connection and the handshake (and, in the pairing case, the pairing
// request the desktop accepts) cross the loss too. The phone runs at 60 frames per second for
// 20 s, sending its position every frame (unreliable, sequenced) and a press/release pair every
// half second (reliable), all on channel 0. Every press and release must arrive, each after
// every position sent before it. Prints position latency, the longest gap between positions and
// how many attempts the phone needed. Needs root; skipped otherwise.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/log.h"
#include "core/monotonic_clock.h"
#include "core/net/network.h"
#include "core/network_behaviour.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "forked_child.h"
#include "list_trust.h"
#include "lossy_link.h"
#include "platform/enet/enet_transport.h"
#include "support/test_security.h"

namespace tiltaim::test {
namespace {

constexpr int kFps = 60;
// 1200 frames; with a button period of 30 frames that makes 40 press/release pairs.
constexpr int kStreamFrames = 20 * kFps;
constexpr int kButtonPeriodFrames = kFps / 2;
constexpr int kPairs = kStreamFrames / kButtonPeriodFrames;

// Cut to 32 bits, so it wraps after about 71 minutes. Differences stay right across one wrap
// because they are taken in unsigned arithmetic. Both processes run on one machine, so a time sent
// by the phone can be compared with the desktop's own reading.
std::uint32_t monotonic_us() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The stream's component: the phone's copy sends, the desktop's copy records.
class StreamProbe : public NetworkBehaviour {
  TILTAIM_COMPONENT(StreamProbe)

 public:
  // desktop
  static inline std::vector<double> latency_ms;
  static inline std::vector<double> arrival_s;
  static inline int presses = 0, releases = 0, violations = 0;
  static inline std::uint32_t last_button_seq = 0;
  static inline std::uint32_t positions_sent = 0;
  static inline bool done = false;
  // phone: the desktop confirmed that it has the whole stream
  static inline bool confirmed = false;

 protected:
  // A phone that had to connect again streams from its start again: the figures are those of
  // the last connection. A new connection gets a new player object, or, when the desktop kept
  // the phone's place after a loss, the same object back: then the stream starts over with the
  // first message this object hears after it lost its owner. (The mark stays on the object, not
  // in the figures, because a phone may come back on a new object before the desktop notices the
  // old connection's loss.)
  void on_start_server() override { reset_figures(); }
  void on_owner_lost() override { stream_over_ = true; }
  void declare_remote_calls(RemoteCallTable& calls) override {
    calls.command("CmdPosition", &StreamProbe::on_position, Delivery::UnreliableSequenced);
    calls.command("CmdPress", &StreamProbe::on_press);
    calls.command("CmdRelease", &StreamProbe::on_release);
    calls.command("CmdDone", &StreamProbe::on_done);
    calls.rpc("RpcGotAll", &StreamProbe::on_got_all);
  }

  void on_late_update() override {
    if (!has_authority()) return;
    if (frame_ < kStreamFrames) {
      const float x = 0.5f + 0.001f * static_cast<float>(frame_ % 100);
      send_command("CmdPosition", ++seq_, monotonic_us(), x, 0.5f);
      ++sent_;
      if (frame_ % kButtonPeriodFrames == 0) send_command("CmdPress", ++seq_, monotonic_us());
      if (frame_ % kButtonPeriodFrames == 3) send_command("CmdRelease", ++seq_, monotonic_us());
    } else if (frame_ == kStreamFrames) {
      send_command("CmdDone", sent_);
    }
    ++frame_;
  }

 private:
  static void reset_figures() {
    latency_ms.clear();
    arrival_s.clear();
    presses = releases = violations = 0;
    last_button_seq = 0;
  }
  void heard() {
    if (!stream_over_) return;
    stream_over_ = false;
    reset_figures();
  }
  void on_position(std::uint32_t seq, std::uint32_t sent_us, float, float) {
    heard();
    latency_ms.push_back(static_cast<double>(monotonic_us() - sent_us) / 1000.0);
    arrival_s.push_back(monotonic_now_s());
    if (seq < last_button_seq) ++violations;  // a position overtaken by a later press
  }
  void on_button(std::uint32_t seq, bool press) {
    heard();
    if (seq < last_button_seq || press != (presses == releases)) ++violations;
    last_button_seq = seq;
    (press ? presses : releases)++;
  }
  void on_press(std::uint32_t seq, std::uint32_t) { on_button(seq, true); }
  void on_release(std::uint32_t seq, std::uint32_t) { on_button(seq, false); }
  void on_done(std::uint32_t sent) {
    positions_sent = sent;
    done = true;
    send_rpc("RpcGotAll");
  }
  void on_got_all() { confirmed = true; }

  int frame_ = 0;
  std::uint32_t seq_ = 0;
  std::uint32_t sent_ = 0;
  bool stream_over_ = false;  // desktop: the owner was lost; the next message starts a new stream
};

// Trusted: each side trusts every key. Pairing: neither knows the other; the desktop accepts the
// request as soon as it is shown, and the phone remembers the desktop on its Welcome.
enum class Admission { Trusted, Pairing };

void stream_player(GameObject& player) {
  player.add_component<StreamProbe>();
}

NetworkConfig stream_config(PeerTrust* trust, std::function<void(GameObject&)> player_template) {
  NetworkConfig config;
  config.port = 0;
  config.bind_address = LossyLink::kDesktopAddress;
  config.player_template = std::move(player_template);
  return with_test_security(config, trust);
}

// One process's frame loop at 60 frames per second, waiting in the network service.
void run_loop(Runtime& runtime, NetworkLayer& layer, double run_for_s) {
  FrameLoopConfig loop_config;
  loop_config.fps = kFps;
  loop_config.run_for_s = run_for_s;
  FrameLoop loop(runtime, loop_config, [&](double timeout_s) { layer.service(timeout_s); });
  loop.run();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1)))];
}

// One side's process: a runtime with the ENet networking layer as its platform's.
struct StreamProcess {
  explicit StreamProcess(Admission admission,
                         std::function<void(GameObject&)> player_template = stream_player)
      : layer(std::make_unique<EnetTransport>(),
              stream_config(admission == Admission::Pairing ? &trust : nullptr,
                            std::move(player_template))) {
    layer.attach(runtime);
  }
  static Platform with_network(NetworkLayer& network) {
    Platform services;
    services.network = &network;
    return services;
  }
  ListTrust trust;
  Runtime runtime;
  NetworkLayer layer;
  Platform services = with_network(layer);
  ScopedPlatform scoped{services};
};

void desktop_body(const std::string& ns, Admission admission, ChildReport& report) {
  if (!report.check(enter_namespace(ns), "enter the desktop namespace")) return;
  StreamProcess process(admission);
  Runtime& runtime = process.runtime;
  NetworkLayer& layer = process.layer;
  // Open for the whole run: a pairing attempt the loss ends is asked again.
  layer.config().pairing_window_at_start_s = 600.0;
  if (!report.check(layer.start_server().ok(), "start_server")) return;
  report.say("port " + std::to_string(layer.server_port()));
  // Once it has the stream it stays a moment, so that its confirmation reaches the phone
  // whatever the loss.
  double done_at_s = 0.0;
  runtime.add_pre_frame_hook([&] {
    if (StreamProbe::done && done_at_s == 0.0) done_at_s = monotonic_now_s();
    if (done_at_s > 0.0 && monotonic_now_s() - done_at_s > 1.5) runtime.request_quit();
    if (const auto request = layer.pairing_request()) layer.accept_pairing(request->connection);
  });
  run_loop(runtime, layer, 60.0);
  double gap_ms = 0.0;
  for (size_t i = 1; i < StreamProbe::arrival_s.size(); ++i)
    gap_ms = std::max(gap_ms, 1000.0 * (StreamProbe::arrival_s[i] - StreamProbe::arrival_s[i - 1]));
  char line[400];
  std::snprintf(line, sizeof line,
                "RESULT presses=%d releases=%d violations=%d sent=%u received=%zu p50=%.2f "
                "p99=%.2f max=%.2f gap=%.1f handshake_timeouts=%llu",
                StreamProbe::presses, StreamProbe::releases, StreamProbe::violations,
                StreamProbe::positions_sent, StreamProbe::latency_ms.size(),
                percentile(StreamProbe::latency_ms, 0.5), percentile(StreamProbe::latency_ms, 0.99),
                percentile(StreamProbe::latency_ms, 1.0), gap_ms,
                static_cast<unsigned long long>(layer.stats().handshake_timeouts));
  report.say(line);
  layer.stop_server();
}

void phone_body(const std::string& ns, std::uint16_t port, Admission admission,
                ChildReport& report) {
  if (!report.check(enter_namespace(ns), "enter the phone namespace")) return;
  StreamProcess process(admission);
  Runtime& runtime = process.runtime;
  NetworkLayer& layer = process.layer;
  layer.set_network_address(std::string(LossyLink::kDesktopAddress) + ":" + std::to_string(port));
  if (!report.check(layer.start_client().ok(), "start_client")) return;
  // A phone tries again after a stop for a passing reason, as a user's phone would: at 20 %
  // loss a connection attempt fails now and then (ENet's first retransmits of its connect wait
  // on its default 500 ms round trip), and a connection may be lost.
  constexpr int kMaxAttempts = 10;
  int attempts = 1;
  bool connected = false;
  // The phone leaves once the desktop confirmed the whole stream. A connection lost before
  // (a reliable packet and its acknowledgement lost for ENet's whole timeout, which at this
  // loss happens about once in twenty 20 s streams) starts the stream over on a new one.
  runtime.add_pre_frame_hook([&] {
    if (StreamProbe::confirmed) {
      runtime.request_quit();
      return;
    }
    if (layer.is_client_connected() && !connected) {
      connected = true;
      report.say("connected at attempt " + std::to_string(attempts));
    }
    if (layer.active()) return;
    const ClientStopReason why = layer.last_client_stop();
    report.say("attempt " + std::to_string(attempts) +
               " stopped: " + std::string(client_stop_reason_text(why)));
    connected = false;
    if (!report.check(is_passing(why), "stop only for a passing reason") ||
        !report.check(attempts < kMaxAttempts,
                      "connect within " + std::to_string(kMaxAttempts) + " attempts")) {
      runtime.request_quit();
      return;
    }
    ++attempts;
    if (const VoidResult started = layer.start_client(); !started) report.say(started.message());
  });
  run_loop(runtime, layer, 60.0);
  layer.stop_client();
}

struct LossCase {
  int percent = 0;  // of the UDP packets each side receives
  Admission admission = Admission::Trusted;
};

void PrintTo(const LossCase& c, std::ostream* out) {
  *out << c.percent << " % each way, "
       << (c.admission == Admission::Pairing ? "pairing" : "trusted");
}

// One case per loss level, each with its own namespaces (named after its process), so that
// the test runner may run them side by side.
class PointerStreamOverLoss : public testing::TestWithParam<LossCase> {};

TEST_P(PointerStreamOverLoss, EveryPressAndReleaseArrivesInOrderAfterThePositionsBeforeIt) {
  std::string why_not;
  auto lab = LossyLink::create("loss", why_not);
  if (!lab) GTEST_SKIP() << why_not;
  const int percent = GetParam().percent;
  const Admission admission = GetParam().admission;
  ASSERT_TRUE(lab->set_loss(percent));
  ForkedChild desktop([&](ChildReport& r) { desktop_body(lab->desktop(), admission, r); });
  const std::uint16_t port = desktop.said_port();
  ASSERT_NE(port, 0) << desktop.report();
  ForkedChild phone([&](ChildReport& r) { phone_body(lab->phone(), port, admission, r); });
  for (int i = 0; i < 9000 && !(desktop.exited() && phone.exited()); ++i) ::usleep(10000);
  ASSERT_EQ(desktop.exit_code(), 0) << desktop.report();
  ASSERT_EQ(phone.exit_code(), 0) << phone.report() << desktop.report();
  const std::string& said = desktop.report();
  const auto at = said.find("RESULT");
  ASSERT_NE(at, std::string::npos) << said;
  int presses = 0, releases = 0, violations = 0;
  unsigned sent = 0;
  size_t received = 0;
  double p50 = 0, p99 = 0, max = 0, gap = 0;
  unsigned long long handshake_timeouts = 0;
  ASSERT_EQ(std::sscanf(said.c_str() + at,
                        "RESULT presses=%d releases=%d violations=%d sent=%u received=%zu "
                        "p50=%lf p99=%lf max=%lf gap=%lf handshake_timeouts=%llu",
                        &presses, &releases, &violations, &sent, &received, &p50, &p99, &max, &gap,
                        &handshake_timeouts),
            10);
  std::cout << "loss " << percent << "% each way"
            << (admission == Admission::Pairing ? ", pairing" : "") << ": positions " << received
            << "/" << sent << " arrived; latency p50 " << p50 << " ms, p99 " << p99 << " ms, max "
            << max << " ms; longest gap " << gap << " ms; presses " << presses << "/" << kPairs
            << ", releases " << releases << "/" << kPairs << "; handshakes cut by the deadline "
            << handshake_timeouts << "\n"
            << phone.report() << std::flush;
  EXPECT_EQ(presses, kPairs);
  EXPECT_EQ(releases, kPairs);
  EXPECT_EQ(violations, 0);
  EXPECT_EQ(sent, static_cast<unsigned>(kStreamFrames));
}

INSTANTIATE_TEST_SUITE_P(Loss, PointerStreamOverLoss,
                         testing::Values(LossCase{5, Admission::Trusted},
                                         LossCase{20, Admission::Trusted},
                                         LossCase{20, Admission::Pairing}),
                         [](const auto& info) {
                           return std::to_string(info.param.percent) + "PercentEachWay" +
                                  (info.param.admission == Admission::Pairing ? "Pairing" : "");
                         });

// Handshakes one after another over the lossy link: the phone connects, is welcomed, leaves
// and connects again, each time through a new ENet connect and a new handshake, so that the
// rare loss patterns that a single connection seldom meets (a connect, hello, reply or finish
// lost several times in a row) turn up. Every attempt must end welcomed or for a passing
// reason, and a passing stop is tried again. Prints how long a handshake took and why attempts
// failed.
constexpr int kHandshakes = 40;

// On the desktop, counts the phones it welcomed (one player object each).
class JoinCounter : public NetworkBehaviour {
  TILTAIM_COMPONENT(JoinCounter)

 public:
  static inline int joined = 0;

 protected:
  void on_start_server() override { ++joined; }
};

void counted_player(GameObject& player) {
  player.add_component<JoinCounter>();
}

void handshake_desktop_body(const std::string& ns, ChildReport& report) {
  if (!report.check(enter_namespace(ns), "enter the desktop namespace")) return;
  StreamProcess process(Admission::Trusted, counted_player);
  NetworkLayer& layer = process.layer;
  if (!report.check(layer.start_server().ok(), "start_server")) return;
  report.say("port " + std::to_string(layer.server_port()));
  // A phone whose goodbye was lost comes back to its kept place: welcomed without a new object.
  const auto welcomed = [&] {
    return JoinCounter::joined + static_cast<int>(layer.stats().resumed);
  };
  // Leaves after the last phone left, so that its last Welcome is never cut by the stop.
  process.runtime.add_pre_frame_hook([&] {
    const auto& slots = layer.connection_slots();
    if (welcomed() >= kHandshakes &&
        std::none_of(slots.begin(), slots.end(), [](const auto& slot) { return slot.has_value(); }))
      process.runtime.request_quit();
  });
  run_loop(process.runtime, layer, 120.0);
  report.say("RESULT joined=" + std::to_string(welcomed()) +
             " handshake_timeouts=" + std::to_string(layer.stats().handshake_timeouts));
  layer.stop_server();
}

void handshake_phone_body(const std::string& ns, std::uint16_t port, ChildReport& report) {
  if (!report.check(enter_namespace(ns), "enter the phone namespace")) return;
  StreamProcess process(Admission::Trusted, counted_player);
  NetworkLayer& layer = process.layer;
  layer.config().stop_flush_timeout_s = 0.1;
  layer.set_network_address(std::string(LossyLink::kDesktopAddress) + ":" + std::to_string(port));
  std::vector<double> took_ms;
  std::map<std::string, int> failed;
  int attempts = 0;
  double started_s = 0.0;
  auto start = [&] {
    ++attempts;
    started_s = monotonic_now_s();
    return report.check(layer.start_client().ok(), "start_client");
  };
  if (!start()) return;
  process.runtime.add_pre_frame_hook([&] {
    if (layer.is_client_connected()) {
      took_ms.push_back(1000.0 * (monotonic_now_s() - started_s));
      layer.stop_client();
    } else if (!layer.active()) {
      const ClientStopReason why = layer.last_client_stop();
      if (why != ClientStopReason::Stopped) {
        ++failed[std::string(client_stop_reason_text(why))];
        report.check(is_passing(why), std::string("stop only for a passing reason, not ") +
                                          std::string(client_stop_reason_text(why)));
      }
    } else {
      return;
    }
    if (static_cast<int>(took_ms.size()) >= kHandshakes || attempts >= 3 * kHandshakes ||
        report.failed() || !start())
      process.runtime.request_quit();
  });
  run_loop(process.runtime, layer, 120.0);
  layer.stop_client();
  std::string reasons;
  for (const auto& [why, count] : failed) reasons += " " + std::to_string(count) + " " + why + ";";
  char line[300];
  std::snprintf(line, sizeof line,
                "welcomed %zu of %d attempts; handshake p50 %.1f ms, p90 %.1f ms, max %.1f ms; "
                "failed:%s",
                took_ms.size(), attempts, percentile(took_ms, 0.5), percentile(took_ms, 0.9),
                percentile(took_ms, 1.0), reasons.empty() ? " none" : reasons.c_str());
  report.say(line);
  report.check(static_cast<int>(took_ms.size()) == kHandshakes,
               "welcomed " + std::to_string(kHandshakes) + " times");
}

TEST(HandshakesOverLoss, EveryAttemptAtTwentyPercentEachWayIsWelcomedOrEndsForAPassingReason) {
  std::string why_not;
  auto lab = LossyLink::create("loss", why_not);
  if (!lab) GTEST_SKIP() << why_not;
  ASSERT_TRUE(lab->set_loss(20));
  ForkedChild desktop([&](ChildReport& r) { handshake_desktop_body(lab->desktop(), r); });
  const std::uint16_t port = desktop.said_port();
  ASSERT_NE(port, 0) << desktop.report();
  ForkedChild phone([&](ChildReport& r) { handshake_phone_body(lab->phone(), port, r); });
  for (int i = 0; i < 13000 && !(desktop.exited() && phone.exited()); ++i) ::usleep(10000);
  std::cout << "20% loss each way: " << phone.report() << desktop.report() << std::flush;
  EXPECT_EQ(phone.exit_code(), 0) << phone.report();
  EXPECT_EQ(desktop.exit_code(), 0) << desktop.report();
  EXPECT_TRUE(desktop.said("RESULT joined=" + std::to_string(kHandshakes))) << desktop.report();
}

}  // namespace
}  // namespace tiltaim::test
