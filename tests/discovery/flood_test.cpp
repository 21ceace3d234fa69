// A burst of 1,000 forged desktops over real UDP on this machine's loopback, each from its own
// address, each announcing three times with the real desktop's name (half of them also copying
// its key), while the real desktop keeps announcing once a second from 127.0.0.2. The phone's
// table must list the real desktop at the first poll after its next announcement, in a run where
// the phone paired with it (and then at every moment of the burst) and in one where it did not;
// a desktop that first announces after the burst is listed at once; once the forgers stop they
// are gone a few intervals later. Time is the discovery's own clock, driven by the test
// (seconds); the datagrams are real.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/utf16.h"
#include "discovery/loopback_sender.h"
#include "platform/lan/announcement_format.h"
#include "platform/lan/lan_discovery.h"
#include "support/process.h"

namespace tiltaim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kKey = 0x5EED;
constexpr int kForgers = 1000;
constexpr int kRounds = 3;
const char* const kDesktop = "127.0.0.2";
const char* const kLateDesktop = "127.0.0.3";

std::string forger_address(int i) {
  return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

enum class Run { Paired, Unpaired };

class DiscoveryFlood : public testing::TestWithParam<Run> {
 protected:
  LanDiscoveryConfig config() {
    LanDiscoveryConfig c;
    c.port = port_;
    c.broadcast_addresses = {test::kLoopbackBroadcast};
    c.broadcast_interval_s = 1.0;
    c.clock_s = [this] { return now_s_; };
    return c;
  }

  void SetUp() override {
    phone_ = std::make_unique<LanDiscovery>(config());
    phone_->set_key(kKey);
    if (GetParam() == Run::Paired) {
      phone_->set_pairing_check([this](const ReceivedAnnouncement& e) {
        return e.identity_fingerprint == desktop_key_ ? DesktopPairing::Paired
                                                      : DesktopPairing::NotVerified;
      });
    }
    ASSERT_TRUE(phone_->initialise());
    ASSERT_TRUE(phone_->start_as_listener());

    LanDiscoveryConfig desk = config();
    desk.source_address = kDesktop;
    desktop_ = std::make_unique<LanDiscovery>(desk);
    desktop_->set_key(kKey);
    desktop_->set_data(encode_utf16le("Office"));
    ASSERT_TRUE(desktop_->set_identity_fingerprint(desktop_key_));
    ASSERT_TRUE(desktop_->initialise());
    ASSERT_TRUE(desktop_->start_as_broadcaster());
  }

  // The phone reads until everything sent so far has arrived (loopback delivers at once; the
  // loop only covers a loaded machine), as many frames as that takes.
  void phone_reads(std::uint64_t expected) {
    phone_->poll();
    for (int frame = 0; frame < 2000 && phone_->counters().datagrams_received < expected; ++frame)
      phone_->poll();
  }

  bool desktop_listed() const {
    const auto table = phone_->table();
    return table && table->find(kDesktop) != nullptr;
  }

  // A desktop the phone never paired with that starts only once the burst is over.
  void start_late_desktop() {
    LanDiscoveryConfig desk = config();
    desk.source_address = kLateDesktop;
    late_ = std::make_unique<LanDiscovery>(desk);
    late_->set_key(kKey);
    late_->set_data(encode_utf16le("Late"));
    ASSERT_TRUE(late_->set_identity_fingerprint(std::string(64, 'e')));
    ASSERT_TRUE(late_->initialise());
    ASSERT_TRUE(late_->start_as_broadcaster());
  }

  std::uint64_t sent() const {
    return desktop_->counters().announcements_sent +
           (late_ ? late_->counters().announcements_sent : 0) + forged_;
  }

  // One frame of every device: the desktops announce when due, the phone reads what arrived.
  void frame() {
    desktop_->poll();
    if (late_) late_->poll();
    phone_reads(sent());
  }

  // One forged announcement: the desktop's name, and either its key or one of the forger's own.
  void forge(int i) {
    const Bytes name = encode_utf16le("Office");
    Bytes key(kAnnouncementFingerprintBytes, static_cast<std::uint8_t>(i));
    if (i % 2 == 0) key = *fingerprint_bytes(desktop_key_);
    Announcement a;
    a.key = kKey;
    a.sender_id = 1000 + static_cast<std::uint64_t>(i);
    a.data = name;
    a.identity_fingerprint = key;
    test::send_from(forger_address(i), port_, encode_announcement(a));
    ++forged_;
  }

  test::HeldUdpPort hold_;
  std::uint16_t port_ = static_cast<std::uint16_t>(hold_.port());
  double now_s_ = 100.0;
  const std::string desktop_key_ = std::string(64, 'd');
  std::unique_ptr<LanDiscovery> phone_;
  std::unique_ptr<LanDiscovery> desktop_;
  std::unique_ptr<LanDiscovery> late_;
  std::uint64_t forged_ = 0;
};

TEST_P(DiscoveryFlood, TheRealDesktopIsListedAtItsNextAnnouncementAndTheForgersLeave) {
  constexpr double kFrame_s = 0.05;
  // The desktop has been announcing for a while when the flood starts (at 100, 101, 102, 103).
  for (; now_s_ < 103.0; now_s_ += kFrame_s) frame();
  ASSERT_TRUE(desktop_listed());

  // The burst, from 103.0 to 104.5: every forger announces three times, half a second apart (so
  // each counts as heard again), 100 forgers a frame, while the desktop announces at 104 too.
  int desktop_missing_frames = 0;
  const int frames_per_round = kForgers / 100;
  for (int round = 0; round < kRounds; ++round) {
    for (int f = 0; f < frames_per_round; ++f, now_s_ += kFrame_s) {
      for (int i = f * 100; i < (f + 1) * 100; ++i) forge(i);
      frame();
      if (!desktop_listed()) ++desktop_missing_frames;
    }
  }
  const auto& counters = phone_->counters();
  EXPECT_EQ(counters.datagrams_received, sent()) << "every forgery arrived";
  EXPECT_EQ(phone_->table()->size(), phone_->config().max_senders) << "the table is full";
  EXPECT_EQ(counters.table_full, 0u) << "no newcomer was ever refused";
  if (GetParam() == Run::Paired) {
    EXPECT_EQ(desktop_missing_frames, 0) << "a paired desktop is never pushed out";
  }
  RecordProperty("desktop_missing_frames_during_burst", desktop_missing_frames);

  // A desktop that first announces now, into a table full of forgers that each announced
  // again, is listed at once.
  ASSERT_NO_FATAL_FAILURE(start_late_desktop());
  frame();
  const ReceivedAnnouncement* late = phone_->table()->find(kLateDesktop);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->pairing,
            GetParam() == Run::Paired ? DesktopPairing::NotVerified : DesktopPairing::Unpaired);

  // Its next announcement, at 105: listed at the phone's first poll after it.
  const std::uint64_t announced = desktop_->counters().announcements_sent;
  while (desktop_->counters().announcements_sent == announced) {
    now_s_ += kFrame_s;
    frame();
  }
  EXPECT_NEAR(now_s_, 105.0, kFrame_s);
  ASSERT_TRUE(desktop_listed());
  const ReceivedAnnouncement* listed = phone_->table()->find(kDesktop);
  EXPECT_EQ(decode_utf16le(listed->data), "Office");
  EXPECT_EQ(listed->pairing,
            GetParam() == Run::Paired ? DesktopPairing::Paired : DesktopPairing::Unpaired);

  // The forgers have stopped; the desktops go on. Four intervals after their last forgery the
  // table holds the two desktops alone, and they were listed at every frame since.
  int missing_after = 0;
  for (; now_s_ < 109.0; now_s_ += kFrame_s) {
    frame();
    if (!desktop_listed() || !phone_->table()->find(kLateDesktop)) ++missing_after;
  }
  EXPECT_EQ(missing_after, 0);
  ASSERT_EQ(phone_->table()->size(), 2u);
  EXPECT_EQ(phone_->table()->entries()[0].address, kDesktop);
  EXPECT_EQ(phone_->table()->entries()[1].address, kLateDesktop);
  EXPECT_GE(counters.expired, phone_->config().max_senders - 2);
}

INSTANTIATE_TEST_SUITE_P(Runs, DiscoveryFlood, testing::Values(Run::Paired, Run::Unpaired),
                         [](const auto& info) {
                           return info.param == Run::Paired ? "Paired" : "Unpaired";
                         });

}  // namespace
}  // namespace tiltaim
