// How long the pointer's positions stall on a lossy link, over the native phone's transport
// (ENet over UDP, positions unreliable-sequenced) beside the browser phone's (a WebSocket over
// TLS, which TCP delivers whole and in order). A desktop and a phone, each in a process of its
// own, in two network namespaces joined by a veth pair; the link has no delay of its own (this
// kernel may lack netem), so TCP's round trip is well under a millisecond and what a long stall
// costs is its retransmission timer (200 ms at least on Linux, as on a LAN whose round trip is
// far shorter than that). The phone connects over a clean link; then nftables drops a share of
// every UDP and TCP packet that enters either namespace, and the phone sends a position every
// frame at 60 frames per second (the phone's default rate) for 20 s. The desktop notes when
// each position arrives and how old it is (both processes read the same monotonic clock).
//
// Per case (transport, loss each way): the positions that arrived; the gaps between consecutive
// arrivals (p50, p99, max); a position's age on arrival (p50, p99, max); the share of the
// stream's time during which the desktop's newest position was older than 50 ms and 100 ms; and
// how many times the connection was lost and taken back. --runs N repeats every case (default
// 1) and prints each run and the range; --seconds S streams S seconds (default 20); --loss P
// measures P % only (default 0, 5 and 20); --transport enet|websocket one transport only;
// --verbose lets the two processes' log lines through.
// Needs root (namespaces and nftables), ip and nft; exits 77 (skipped) without them.

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "network/forked_child.h"
#include "network/lossy_link.h"
#include "platform/enet/enet_transport.h"
#include "platform/websocket/web_certificate.h"
#include "platform/websocket/websocket_client_transport.h"
#include "platform/websocket/websocket_server_transport.h"
#include "support/test_security.h"

namespace tiltaim {
namespace {

using test::ChildReport;
using test::ForkedChild;

constexpr int kFps = 60;
using test::enter_namespace;
using test::LossyLink;
constexpr const char* kDesktopAddress = LossyLink::kDesktopAddress;

int stream_seconds = 20;
// Whether the two processes' own log lines (a connection lost and taken back) reach stderr.
bool verbose = false;

// A child's log goes nowhere unless asked for: its figures say what happened.
void quiet_unless_verbose() {
  if (verbose) return;
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return;
  ::dup2(null_fd, 2);
  ::close(null_fd);
}

std::uint32_t monotonic_us() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The stream's component. The phone's copy sends once `streaming` is set; the desktop's records.
// The figures are static, not on the object, so that a connection lost and taken back (a new or
// a kept player object) goes on with the same stream: its outage is a gap like any other.
class PositionProbe : public NetworkBehaviour {
  TILTAIM_COMPONENT(PositionProbe)

 public:
  // desktop
  static inline std::vector<std::uint32_t> arrival_us, sent_us;
  static inline std::uint32_t positions_sent = 0;
  static inline bool done = false;
  // phone
  static inline bool streaming = false;
  static inline int frames_streamed = 0;
  static inline bool confirmed = false;

 protected:
  void declare_remote_calls(RemoteCallTable& calls) override {
    calls.command("CmdPosition", &PositionProbe::on_position, Delivery::UnreliableSequenced);
    calls.command("CmdDone", &PositionProbe::on_done);
    calls.rpc("RpcGotAll", &PositionProbe::on_got_all);
  }

  // After the frame's updates, as the phone's cursor sends its position; one a frame.
  void on_late_update() override {
    if (!has_authority() || !streaming) return;
    const int frames = stream_seconds * kFps;
    if (frames_streamed < frames) {
      const float x = 0.5f + 0.001f * static_cast<float>(frames_streamed % 100);
      send_command("CmdPosition", monotonic_us(), x, 0.5f);
    } else if (frames_streamed % kFps == 0) {
      // Reliable; again every second until the desktop answers, in case a loss ate the
      // connection it went on.
      send_command("CmdDone", static_cast<std::uint32_t>(frames));
    }
    ++frames_streamed;
  }

 private:
  void on_position(std::uint32_t sent, float, float) {
    if (done) return;
    arrival_us.push_back(monotonic_us());
    sent_us.push_back(sent);
  }
  void on_done(std::uint32_t sent) {
    positions_sent = sent;
    done = true;
    send_rpc("RpcGotAll");
  }
  void on_got_all() { confirmed = true; }
};

enum class Kind { Enet, WebSocket };

const char* kind_name(Kind kind) {
  return kind == Kind::Enet ? "ENet (UDP)" : "WebSocket (TCP+TLS)";
}

std::unique_ptr<Transport> make_transport(Kind kind, bool desktop) {
  if (kind == Kind::Enet) return std::make_unique<EnetTransport>();
  if (!desktop) return std::make_unique<WebSocketClientTransport>();
  WebSocketServerConfig config;
  config.certificate = *make_web_certificate({"bench desk", kDesktopAddress, {}});
  return std::make_unique<WebSocketServerTransport>(std::move(config));
}

// One side's process: a runtime with the networking layer over `kind` as its platform's, the
// production settings but for the test security (each side trusts every key).
struct Side {
  Side(Kind kind, bool desktop) : layer(make_transport(kind, desktop), config()) {
    layer.attach(runtime);
  }
  static NetworkConfig config() {
    NetworkConfig c;
    c.port = 0;
    c.bind_address = kDesktopAddress;
    c.player_template = [](GameObject& p) { p.add_component<PositionProbe>(); };
    c.connected_scene.clear();
    c.offline_scene.clear();
    return test::with_test_security(c);
  }
  static Platform with_network(NetworkLayer& network) {
    Platform services;
    services.network = &network;
    return services;
  }
  void run_loop(double run_for_s) {
    FrameLoopConfig loop_config;
    loop_config.fps = kFps;
    loop_config.run_for_s = run_for_s;
    FrameLoop loop(runtime, loop_config, [&](double timeout_s) { layer.service(timeout_s); });
    loop.run();
  }
  Runtime runtime;
  NetworkLayer layer;
  Platform services = with_network(layer);
  ScopedPlatform scoped{services};
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1)))];
}

struct Figures {
  unsigned sent = 0, received = 0;
  double gap_p50 = 0, gap_p99 = 0, gap_max = 0;  // ms
  double age_p50 = 0, age_p99 = 0, age_max = 0;  // ms
  double stale50 = 0, stale100 = 0;              // percent of the stream's time
  double stalls_per_min = 0;                     // gaps over 100 ms, per minute of stream
  unsigned lost = 0;                             // connections lost (places kept)
};

// From the desktop's record: the figures of its stream.
Figures figures_of_record(unsigned lost) {
  Figures f;
  f.sent = PositionProbe::positions_sent;
  f.received = static_cast<unsigned>(PositionProbe::arrival_us.size());
  f.lost = lost;
  const auto& arrival = PositionProbe::arrival_us;
  const auto& sent = PositionProbe::sent_us;
  std::vector<double> gaps, ages;
  double stale50_us = 0, stale100_us = 0;
  for (size_t i = 0; i < arrival.size(); ++i) {
    const double age = static_cast<double>(arrival[i] - sent[i]);
    ages.push_back(age / 1000.0);
    if (i + 1 == arrival.size()) break;
    const double gap = static_cast<double>(arrival[i + 1] - arrival[i]);
    gaps.push_back(gap / 1000.0);
    // Until the next arrival the desktop's newest position is this one, aging from `age`.
    stale50_us += std::clamp(age + gap - 50000.0, 0.0, gap);
    stale100_us += std::clamp(age + gap - 100000.0, 0.0, gap);
    if (gap > 100000.0) f.stalls_per_min += 1.0;
  }
  if (arrival.size() > 1) {
    const double span_us = static_cast<double>(arrival.back() - arrival.front());
    f.stale50 = 100.0 * stale50_us / span_us;
    f.stale100 = 100.0 * stale100_us / span_us;
    f.stalls_per_min *= 60e6 / span_us;
  }
  f.gap_p50 = percentile(gaps, 0.5);
  f.gap_p99 = percentile(gaps, 0.99);
  f.gap_max = percentile(gaps, 1.0);
  f.age_p50 = percentile(ages, 0.5);
  f.age_p99 = percentile(ages, 0.99);
  f.age_max = percentile(ages, 1.0);
  return f;
}

constexpr const char* kResultFormat =
    "RESULT sent=%u received=%u gap=%lf,%lf,%lf age=%lf,%lf,%lf stale=%lf,%lf,%lf lost=%u";

void desktop_body(const std::string& ns, Kind kind, ChildReport& report) {
  quiet_unless_verbose();
  if (!report.check(enter_namespace(ns), "enter the desktop namespace")) return;
  Side side(kind, true);
  if (const VoidResult started = side.layer.start_server();
      !report.check(started.ok(), "start the server: " + started.message()))
    return;
  report.say("port " + std::to_string(side.layer.server_port()));
  double done_at_s = 0.0;
  // Once it has the whole stream it stays a moment, so that its answer reaches the phone.
  side.runtime.add_pre_frame_hook([&] {
    if (PositionProbe::done && done_at_s == 0.0) done_at_s = monotonic_now_s();
    if (done_at_s > 0.0 && monotonic_now_s() - done_at_s > 1.5) side.runtime.request_quit();
  });
  side.run_loop(stream_seconds + 60.0);
  if (!report.check(PositionProbe::done, "the phone finished its stream")) return;
  const Figures f = figures_of_record(static_cast<unsigned>(side.layer.stats().places_kept));
  char line[400];
  std::snprintf(line, sizeof line,
                "RESULT sent=%u received=%u gap=%f,%f,%f age=%f,%f,%f stale=%f,%f,%f lost=%u",
                f.sent, f.received, f.gap_p50, f.gap_p99, f.gap_max, f.age_p50, f.age_p99,
                f.age_max, f.stale50, f.stale100, f.stalls_per_min, f.lost);
  report.say(line);
  side.layer.stop_server();
}

// Connects, says so, and streams once `go_file` exists (the parent makes it once the loss is
// in place).
void phone_body(const std::string& ns, Kind kind, std::uint16_t port, const std::string& go_file,
                ChildReport& report) {
  quiet_unless_verbose();
  if (!report.check(enter_namespace(ns), "enter the phone namespace")) return;
  Side side(kind, false);
  side.layer.set_network_address(std::string(kDesktopAddress) + ":" + std::to_string(port));
  if (const VoidResult started = side.layer.start_client();
      !report.check(started.ok(), "start the client: " + started.message()))
    return;
  bool said_connected = false;
  side.runtime.add_pre_frame_hook([&] {
    if (PositionProbe::confirmed) {
      side.runtime.request_quit();
      return;
    }
    if (!side.layer.active()) {
      report.check(false, "the connection ended for good: " +
                              std::string(client_stop_reason_text(side.layer.last_client_stop())));
      side.runtime.request_quit();
      return;
    }
    if (!said_connected && side.layer.is_client_connected()) {
      said_connected = true;
      report.say("connected");
    }
    struct stat st {};
    if (said_connected && !PositionProbe::streaming && ::stat(go_file.c_str(), &st) == 0)
      PositionProbe::streaming = true;
  });
  side.run_loop(stream_seconds + 60.0);
  report.check(PositionProbe::confirmed, "the desktop confirmed the stream");
  side.layer.stop_client();
}

// One case: a fresh link, both processes, the figures; false (with why) when it could not measure.
bool run_case(Kind kind, int percent, Figures& f, std::string& why) {
  auto link = LossyLink::create("bloss", why);
  if (!link) return false;
  if (!link->set_loss(0)) {
    why = "nft refused the rules";
    return false;
  }
  const std::string go_file = "/tmp/tiltaim-bench-loss-go-" + std::to_string(::getpid());
  ::unlink(go_file.c_str());
  ForkedChild desktop([&](ChildReport& r) { desktop_body(link->desktop(), kind, r); });
  const std::uint16_t port = desktop.said_port(20.0);
  if (port == 0) {
    why = "the desktop did not start: " + desktop.report();
    return false;
  }
  ForkedChild phone([&](ChildReport& r) { phone_body(link->phone(), kind, port, go_file, r); });
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(stream_seconds + 90);
  bool lossy = false;
  while (!(desktop.exited() && phone.exited()) && std::chrono::steady_clock::now() < deadline) {
    if (!lossy && phone.said("connected")) {
      if (!link->set_loss(percent)) {
        why = "nft refused the rules";
        return false;
      }
      lossy = true;
      if (FILE* go = std::fopen(go_file.c_str(), "w")) std::fclose(go);
    }
    ::usleep(10000);
  }
  ::unlink(go_file.c_str());
  if (!(desktop.exited() && phone.exited())) {
    why = "the run did not end in time: " + phone.report() + desktop.report();
    return false;
  }
  const std::string& said = desktop.report();
  const auto at = said.find("RESULT");
  if (desktop.exit_code() != 0 || phone.exit_code() != 0 || at == std::string::npos ||
      std::sscanf(said.c_str() + at, kResultFormat, &f.sent, &f.received, &f.gap_p50, &f.gap_p99,
                  &f.gap_max, &f.age_p50, &f.age_p99, &f.age_max, &f.stale50, &f.stale100,
                  &f.stalls_per_min, &f.lost) != 12) {
    why = "no figures: phone: " + phone.report() + " desktop: " + said;
    return false;
  }
  return true;
}

void print_header() {
  std::printf("  %-26s %11s | %6s %6s %8s | %6s %6s %8s | %7s %7s | %10s | %s\n", "", "arrived",
              "gap", "p99", "max", "age", "p99", "max", "stale", "stale", "stalls", "lost");
  std::printf("  %-26s %11s | %6s %6s %8s | %6s %6s %8s | %7s %7s | %10s |\n",
              "loss each way, transport", "", "p50 ms", "ms", "ms", "p50 ms", "ms", "ms", ">50ms",
              ">100ms", "per minute");
}

void print_figures(const char* label, const Figures& f) {
  std::printf(
      "  %-26s %5u/%-5u | %6.1f %6.1f %8.1f | %6.1f %6.1f %8.1f | %6.2f%% %6.2f%% | %10.1f | %u\n",
      label, f.received, f.sent, f.gap_p50, f.gap_p99, f.gap_max, f.age_p50, f.age_p99, f.age_max,
      f.stale50, f.stale100, f.stalls_per_min, f.lost);
  std::fflush(stdout);
}

// The range of one figure over the runs, "a-b" (or "a" when they agree to its precision).
std::string range(const std::vector<Figures>& runs, double Figures::*field, const char* format) {
  double lo = runs.front().*field, hi = lo;
  for (const Figures& f : runs) {
    lo = std::min(lo, f.*field);
    hi = std::max(hi, f.*field);
  }
  char a[32], b[32];
  std::snprintf(a, sizeof a, format, lo);
  std::snprintf(b, sizeof b, format, hi);
  return std::string(a) == b ? std::string(a) : std::string(a) + "-" + b;
}

void print_ranges(const std::vector<Figures>& runs) {
  std::printf(
      "  %-26s gap p99 %s, max %s; age p50 %s, p99 %s, max %s; stale >50 ms %s %%; "
      "stalls %s/min\n",
      ("  range over " + std::to_string(runs.size()) + " runs:").c_str(),
      range(runs, &Figures::gap_p99, "%.0f").c_str(),
      range(runs, &Figures::gap_max, "%.0f").c_str(),
      range(runs, &Figures::age_p50, "%.1f").c_str(),
      range(runs, &Figures::age_p99, "%.0f").c_str(),
      range(runs, &Figures::age_max, "%.0f").c_str(),
      range(runs, &Figures::stale50, "%.1f").c_str(),
      range(runs, &Figures::stalls_per_min, "%.1f").c_str());
  std::fflush(stdout);
}

}  // namespace
}  // namespace tiltaim

int main(int argc, char** argv) {
  using namespace tiltaim;
  int runs = 1;
  std::vector<int> losses = {0, 5, 20};
  std::vector<Kind> kinds = {Kind::Enet, Kind::WebSocket};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--runs" && value) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seconds" && value) {
      stream_seconds = std::max(2, std::atoi(argv[++i]));
    } else if (arg == "--loss" && value) {
      losses = {std::clamp(std::atoi(argv[++i]), 0, 99)};
    } else if (arg == "--transport" && value &&
               (std::string(value) == "enet" || std::string(value) == "websocket")) {
      kinds = {std::string(argv[++i]) == "enet" ? Kind::Enet : Kind::WebSocket};
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--runs N] [--seconds S] [--loss PERCENT] "
                   "[--transport enet|websocket] [--verbose]\n",
                   argv[0]);
      return 2;
    }
  }
  std::string why;
  if (!LossyLink::create("bloss", why)) {
    std::printf("skipped: %s\n", why.c_str());
    return 77;
  }
  std::printf(
      "Positions at %d Hz for %d s from a phone to a desktop over a veth pair, each way losing\n"
      "that share of every UDP and TCP packet. gap: between consecutive arrivals; age: on\n"
      "arrival; stale: share of the time the desktop's newest position was older than that;\n"
      "stalls: gaps over 100 ms; lost: connections lost and taken back. %d run%s a case.\n",
      kFps, stream_seconds, runs, runs == 1 ? "" : "s");
  print_header();
  int failed = 0;
  for (const int percent : losses) {
    for (const Kind kind : kinds) {
      std::vector<Figures> done;
      for (int r = 0; r < runs; ++r) {
        Figures f;
        char label[64];
        std::snprintf(label, sizeof label, "%2d %% %s", percent, kind_name(kind));
        if (!run_case(kind, percent, f, why)) {
          ++failed;
          std::printf("  %-26s FAILED: %s\n", label, why.c_str());
          continue;
        }
        print_figures(label, f);
        done.push_back(f);
      }
      if (done.size() > 1) print_ranges(done);
    }
  }
  if (failed) {
    std::fprintf(stderr, "FAIL bench_position_loss: %d runs without figures\n", failed);
    return 1;
  }
  return 0;
}
