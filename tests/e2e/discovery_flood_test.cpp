// A desktop and a phone as a user starts them on one machine (headless, loopback broadcast),
// and a burst of 1,000 forged desktops from the test: each from its own 127.1.x.y address, each
// announcing three times half a second apart with the real desktop's name (in the paired run
// half of them also copy its key's fingerprint). The phone's server browser must list the real
// desktop within 3 s of the desktop's next announcement after the burst, whether the phone paired
// with it or not, and list it alone once the forgers have stopped for a few intervals; a paired
// desktop is listed, marked, at every redraw of the burst. The test hears the desktop's
// announcements itself, on the same shared discovery port, to know when they go out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/monotonic_clock.h"
#include "core/utf16.h"
#include "discovery/loopback_sender.h"
#include "platform/lan/announcement_format.h"
#include "platform/lan/lan_discovery.h"
#include "support/process.h"

namespace tiltaim {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

// The key every announcement carries (docs/protocol.md, section 1).
constexpr std::int32_t kBroadcastKey = 0x7417A13D;
constexpr int kForgers = 1000;
constexpr int kRounds = 3;

std::string host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "desktop";
  return name;
}

std::string forger_address(int i) {
  return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

// The last whole "server list:" line of a log, or empty.
std::string last_list_line(const std::string& log) {
  const size_t end = log.rfind('\n');
  if (end == std::string::npos) return {};
  const size_t at = log.rfind("server list:", end);
  if (at == std::string::npos) return {};
  return log.substr(at, log.find('\n', at) - at);
}

class DiscoveryFloodEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
  }

  std::vector<std::string> desktop_args(const test::LanPorts& ports) const {
    auto a = test::instance_args("desktop", desktop_log_, dir_ / "desktop.prefs", ports);
    for (const char* extra : {"--injector", "none", "--run-for", "60"}) a.push_back(extra);
    return a;
  }

  // A desktop serving on ports of its own choice, which the phone then uses.
  void start_desktop() {
    auto desktop = test::start_serving_desktop(
        [this](const test::LanPorts& ports) { return desktop_args(ports); }, desktop_log_,
        dir_ / "desktop.out");
    ASSERT_TRUE(desktop) << desktop.message();
    desktop_ = std::move(desktop->process);
    ports_ = desktop->ports;
    wait_until_announcing();
  }

  // A desktop on the ports the phone already uses.
  void start_desktop_on_the_phones_ports() {
    desktop_ = std::make_unique<ChildProcess>(test::tiltaim_binary(), desktop_args(ports_),
                                              dir_ / "desktop.out");
    wait_until_announcing();
  }

  void wait_until_announcing() {
    ASSERT_NE(test::wait_for_file_text_after(desktop_log_, "discovery: announcing", 0, 10s),
              std::string::npos)
        << test::read_file(dir_ / "desktop.out");
  }

  // The phone, paired with the desktop when `desktop_key` is given (as a trusted file names a
  // desktop: its fingerprint and name).
  void start_phone(const std::string& desktop_key = {}) {
    auto a = test::instance_args("phone", phone_log_, dir_ / "phone.prefs", ports_);
    for (const char* extra : {"--orientation", "none", "--run-for", "40"}) a.push_back(extra);
    if (!desktop_key.empty()) {
      a.push_back("--trust-file");
      a.push_back(dir_.write("known_desktops", desktop_key + " " + host_name() + "\n").string());
    }
    phone_ = std::make_unique<ChildProcess>(test::tiltaim_binary(), a, dir_ / "phone.out");
  }

  std::uint16_t discovery_port() const {
    return static_cast<std::uint16_t>(std::stoi(ports_.discovery));
  }

  // Every forger announces once, a hundred every 5 ms, while the witness reads along; the even
  // ones copy `copied_key` when there is one.
  void forge_round(LanDiscovery& witness, const std::string& copied_key) {
    const Bytes name = encode_utf16le(host_name());
    for (int i = 0; i < kForgers; ++i) {
      Bytes key(kAnnouncementFingerprintBytes, static_cast<std::uint8_t>(i));
      if (!copied_key.empty() && i % 2 == 0) key = *fingerprint_bytes(copied_key);
      Announcement a;
      a.key = kBroadcastKey;
      a.sender_id = 5000 + static_cast<std::uint64_t>(i);
      a.data = name;
      a.identity_fingerprint = key;
      test::send_from(forger_address(i), discovery_port(), encode_announcement(a));
      if (i % 100 == 99) {
        witness.poll();
        std::this_thread::sleep_for(5ms);
      }
    }
  }

  using Bytes = std::vector<std::uint8_t>;
  test::TempDir dir_;
  std::filesystem::path desktop_log_ = dir_ / "desktop.log";
  std::filesystem::path phone_log_ = dir_ / "phone.log";
  test::LanPorts ports_;
  std::unique_ptr<ChildProcess> desktop_;
  std::unique_ptr<ChildProcess> phone_;
};

// When the desktop starts: announcing before the burst (listed already), or first after it,
// into a phone's table full of forgers; and whether the phone paired with it.
enum class DesktopStarts { BeforeTheBurst, AfterTheBurst };
enum class Phone { Unpaired, Paired };

struct FloodRun {
  DesktopStarts starts;
  Phone phone;
};

class DiscoveryFloodRun : public DiscoveryFloodEndToEnd,
                          public ::testing::WithParamInterface<FloodRun> {};

TEST_P(DiscoveryFloodRun, TheDesktopIsListedWithinThreeSecondsOfItsNextAnnouncement) {
  const bool before = GetParam().starts == DesktopStarts::BeforeTheBurst;
  const bool paired = GetParam().phone == Phone::Paired;
  const std::string entry = host_name() + (paired ? " [paired]" : "") + "\\n127.0.0.1";
  std::string desktop_key;
  if (paired) {
    auto fingerprint = test::instance_fingerprint("desktop", dir_ / "desktop.prefs");
    ASSERT_TRUE(fingerprint) << fingerprint.message();
    desktop_key = *fingerprint;
  }
  size_t listed_at = 0;
  if (before) {
    ASSERT_NO_FATAL_FAILURE(start_desktop());
    start_phone(desktop_key);
    listed_at = test::wait_for_file_text_after(phone_log_, entry, 0, 8s);
    ASSERT_NE(listed_at, std::string::npos) << "never listed before the burst\n"
                                            << test::read_file(phone_log_);
    // The desktop has been announcing for longer than any forger will (each is counted kRounds
    // times at most) when the burst comes. A listener made now has heard it no more often than
    // the phone, which listed it earlier.
    LanDiscoveryConfig config;
    config.port = discovery_port();
    LanDiscovery counter(config);
    counter.set_key(kBroadcastKey);
    ASSERT_TRUE(counter.initialise());
    ASSERT_TRUE(counter.start_as_listener());
    const auto heard = [&] {
      counter.poll();
      const auto table = counter.table();
      const ReceivedAnnouncement* desktop = table ? table->find("127.0.0.1") : nullptr;
      return desktop ? desktop->times_heard : 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (heard() <= static_cast<std::uint64_t>(kRounds) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    ASSERT_GT(heard(), static_cast<std::uint64_t>(kRounds))
        << "the desktop announces once a second\n"
        << test::read_file(desktop_log_);
  } else {
    ports_ = test::LanPorts::pick();
    start_phone(desktop_key);
    ASSERT_NE(test::wait_for_file_text_after(phone_log_, "discovery: listening", 0, 8s),
              std::string::npos)
        << test::read_file(phone_log_);
  }

  LanDiscoveryConfig config;
  config.port = discovery_port();
  LanDiscovery witness(config);
  witness.set_key(kBroadcastKey);
  ASSERT_TRUE(witness.initialise());
  ASSERT_TRUE(witness.start_as_listener());

  for (int round = 0; round < kRounds; ++round) {
    const double started = clock_or_monotonic(nullptr);
    forge_round(witness, desktop_key);
    // Half a second between a forger's announcements, so that each counts as heard again.
    while (clock_or_monotonic(nullptr) - started < 0.5 && round + 1 < kRounds) {
      witness.poll();
      std::this_thread::sleep_for(5ms);
    }
  }
  const double burst_end = clock_or_monotonic(nullptr);
  const size_t log_after_burst = test::read_file(phone_log_).size();
  if (!before) {
    ASSERT_NO_FATAL_FAILURE(start_desktop_on_the_phones_ports());
  }

  // The desktop's next announcement (its first, when it starts now), as the witness hears it.
  double next_announcement = 0;
  while (clock_or_monotonic(nullptr) - burst_end < 5.0) {
    witness.poll();
    const auto table = witness.table();
    const ReceivedAnnouncement* desktop = table ? table->find("127.0.0.1") : nullptr;
    if (desktop && desktop->last_heard_s > burst_end) {
      next_announcement = desktop->last_heard_s;
      break;
    }
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_GT(next_announcement, 0) << "the desktop announces once a second";
  const std::string list_at_announcement = last_list_line(test::read_file(phone_log_));
  EXPECT_NE(list_at_announcement.find("server list: 64 entries"), std::string::npos)
      << "the phone's table is full of forgers at the desktop's next announcement: "
      << list_at_announcement.substr(0, 200);
  if (paired) {
    EXPECT_NE(list_at_announcement.find(host_name() + " [not verified]\\n127.1."),
              std::string::npos)
        << "forgers with the paired desktop's name and another key are marked";
  }

  // From then on, how long until the phone's list shows it (it may never have left).
  double listed_after_s = -1;
  while (clock_or_monotonic(nullptr) - next_announcement < 3.0) {
    if (last_list_line(test::read_file(phone_log_)).find(entry) != std::string::npos) {
      listed_after_s = clock_or_monotonic(nullptr) - next_announcement;
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  std::cout << "listed " << listed_after_s << " s after the desktop's next announcement\n";
  RecordProperty("listed_after_next_announcement_s", std::to_string(listed_after_s));
  ASSERT_GE(listed_after_s, 0) << "not listed within 3 s; the list shows: "
                               << last_list_line(test::read_file(phone_log_)).substr(0, 400);
  EXPECT_LT(listed_after_s, 3.0);

  // The forgers' entries go four intervals after their last announcement: the desktop alone.
  EXPECT_NE(test::wait_for_file_text_after(phone_log_, "server list: 1 entry: " + entry,
                                           log_after_burst, 8s),
            std::string::npos)
      << last_list_line(test::read_file(phone_log_)).substr(0, 400);
  const std::string log = test::read_file(phone_log_);
  EXPECT_EQ(last_list_line(log), "server list: 1 entry: " + entry);
  if (paired && before) {
    // Every redraw since it was first listed, the burst's included, shows it.
    int redraws = 0, without = 0;
    for (size_t at = log.find("server list:", listed_at); at != std::string::npos;
         at = log.find("server list:", at + 1)) {
      ++redraws;
      if (log.substr(at, log.find('\n', at) - at).find(entry) == std::string::npos) ++without;
    }
    EXPECT_GT(redraws, 10);
    EXPECT_EQ(without, 0) << "of " << redraws << " redraws";
  }
  EXPECT_FALSE(desktop_->wait_exit(0ms)) << "the desktop keeps running";
  EXPECT_FALSE(phone_->wait_exit(0ms)) << "the phone keeps running";
}

INSTANTIATE_TEST_SUITE_P(Runs, DiscoveryFloodRun,
                         ::testing::Values(FloodRun{DesktopStarts::BeforeTheBurst, Phone::Unpaired},
                                           FloodRun{DesktopStarts::AfterTheBurst, Phone::Unpaired},
                                           FloodRun{DesktopStarts::BeforeTheBurst, Phone::Paired},
                                           FloodRun{DesktopStarts::AfterTheBurst, Phone::Paired}),
                         [](const auto& info) {
                           return std::string(info.param.starts == DesktopStarts::BeforeTheBurst
                                                  ? "Before"
                                                  : "After") +
                                  "TheBurst" +
                                  (info.param.phone == Phone::Paired ? "Paired" : "Unpaired");
                         });

}  // namespace
}  // namespace tiltaim
