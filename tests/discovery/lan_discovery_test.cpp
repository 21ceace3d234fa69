// Discovery over real UDP on this machine's loopback: broadcasts go to 127.255.255.255 only, on
// a port picked free for each test. Broadcasters send from 127.0.0.2, 127.0.0.3, ... so that
// listeners tell them apart by address, as they would tell desktops apart on a LAN.

#include "platform/lan/lan_discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/log.h"
#include "core/utf16.h"
#include "discovery/loopback_sender.h"
#include "platform/lan/announcement_format.h"
#include "support/process.h"

namespace tiltaim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Tests that need a foreign sender use kKey + 1.
constexpr std::int32_t kKey = 0x5EED;
using test::kLoopbackBroadcast;

// Discoveries built through make() share one fake clock, now_s_, which moves only when a test
// changes it, so intervals and lifetimes need no waiting. The sockets are real, and receive_all is
// the one place that waits in real time.
class LanDiscoveryTest : public testing::Test {
 protected:
  // Overwrites the port, broadcast addresses and clock of the given config and keeps its other
  // settings. The clock lambda captures the fixture, so the discovery must not be polled after the
  // fixture is gone. The caller still has to initialise and start it.
  std::unique_ptr<LanDiscovery> make(LanDiscoveryConfig config = {}) {
    config.port = port_;
    config.broadcast_addresses = {kLoopbackBroadcast};
    config.clock_s = [this] { return now_s_; };
    auto discovery = std::make_unique<LanDiscovery>(std::move(config));
    discovery->set_key(kKey);
    return discovery;
  }

  std::unique_ptr<LanDiscovery> listener(LanDiscoveryConfig config = {}) {
    auto d = make(std::move(config));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(d->initialise());
    EXPECT_TRUE(d->start_as_listener());
    return d;
  }

  // A desktop announcing `name` from the loopback address 127.0.0.<host>.
  std::unique_ptr<LanDiscovery> broadcaster(int host, const std::string& name) {
    LanDiscoveryConfig config;
    config.source_address = "127.0.0." + std::to_string(host);
    auto d = make(config);
    // The data is in place before the start, which refuses data over the limit. Starting sends
    // nothing yet; the first announcement goes out on the first poll().
    d->set_data(encode_utf16le(name));
    EXPECT_TRUE(d->initialise());
    EXPECT_TRUE(d->start_as_broadcaster());
    return d;
  }

  // Polls the listeners until each has received `count` datagrams in all, or two seconds of
  // real time pass. Loopback delivery is normally done before sendto returns; the deadline only
  // covers a loaded machine.
  static void receive_all(std::initializer_list<LanDiscovery*> listeners, std::uint64_t count) {
    // Uses the real clock, because now_s_ stands still in this loop and would never reach a
    // deadline.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (;;) {
      bool all = true;
      for (auto* l : listeners) {
        // Polling comes before the && below, so a listener that lags does not keep the later ones
        // from being read.
        l->poll();
        // The count is a running total for the listener's life and includes rejected and own
        // datagrams. Callers pass the total so far, not the number of new ones.
        all = all && l->counters().datagrams_received >= count;
      }
      // A timeout returns without a failure of its own; the checks after the call then show what
      // is missing.
      if (all || Clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Sends raw bytes to the loopback broadcast address, as a foreign or broken sender would.
  void send_raw(const Bytes& datagram, const char* from = "127.0.0.9") {
    test::send_from(from, port_, datagram);
  }

  // Builds a datagram without a fingerprint. The key is a parameter so that tests can forge a
  // foreign sender.
  static Bytes announcement(std::int32_t key, const Bytes& data, std::uint64_t sender = 77) {
    Announcement a;
    a.key = key;
    a.sender_id = sender;
    a.data = data;
    return encode_announcement(a);
  }

  // Gives address and decoded name in table order. A missing table and an empty one both give an
  // empty list, so tests that care about the difference ask table() directly.
  static std::vector<std::pair<std::string, std::string>> heard(const LanDiscovery& d) {
    std::vector<std::pair<std::string, std::string>> out;
    if (auto table = d.table()) {
      for (const auto& e : table->entries()) out.emplace_back(e.address, decode_utf16le(e.data));
    }
    return out;
  }

  // Held for the test: every listener and broadcaster binds it alongside, nobody else can.
  test::HeldUdpPort hold_;
  // Reads hold_, so it must stay declared after it: members are initialised in declaration order.
  std::uint16_t port_ = static_cast<std::uint16_t>(hold_.port());
  double now_s_ = 100.0;
};

using Heard = std::vector<std::pair<std::string, std::string>>;

TEST_F(LanDiscoveryTest, TwoListenersEachHearBothDesktopsInFirstHeardOrderWithLatestData) {
  auto phone_a = listener();
  auto phone_b = listener();
  auto desk_3 = broadcaster(3, "Study");
  auto desk_2 = broadcaster(2, "Office");

  desk_3->poll();  // heard first although its address sorts later
  // Waiting here before the second desktop sends is what fixes the first-heard order on both
  // phones.
  receive_all({phone_a.get(), phone_b.get()}, 1);
  desk_2->poll();
  receive_all({phone_a.get(), phone_b.get()}, 2);
  for (auto* phone : {phone_a.get(), phone_b.get()}) {
    EXPECT_EQ(heard(*phone), (Heard{{"127.0.0.3", "Study"}, {"127.0.0.2", "Office"}}));
  }

  // The first-heard desktop is renamed: its entry changes in place, the order stays.
  desk_3->set_data(encode_utf16le("Study (upstairs)"));
  // Makes both desktops due again. Without this step their next poll() would send nothing.
  now_s_ += 1.0;
  desk_3->poll();
  desk_2->poll();
  // Two datagrams from each desktop by now, counted from the start.
  receive_all({phone_a.get(), phone_b.get()}, 4);
  for (auto* phone : {phone_a.get(), phone_b.get()}) {
    EXPECT_EQ(heard(*phone), (Heard{{"127.0.0.3", "Study (upstairs)"}, {"127.0.0.2", "Office"}}));
    // An update of a known sender counts as accepted too, so this is 4 although the table has two
    // entries.
    EXPECT_EQ(phone->counters().accepted, 4u);
  }
  // Broadcasters hear nothing: their tables exist and stay empty.
  ASSERT_TRUE(desk_2->table());
  EXPECT_TRUE(desk_2->table()->empty());
}

TEST_F(LanDiscoveryTest, AnnouncesWhenTheIntervalHasPassedAndNotBefore) {
  LanDiscoveryConfig config;
  config.broadcast_interval_s = 1.0;
  auto desk = make(config);
  ASSERT_TRUE(desk->initialise());
  ASSERT_TRUE(desk->start_as_broadcaster());

  // sent_total is cumulative, so a step that must send nothing repeats the number before it.
  struct Step {
    double at_s;
    std::uint64_t sent_total;
  };
  // First announcement on the first poll; then one per interval; a 4 s stall gives one
  // announcement, not four, and the cadence restarts from there.
  const std::vector<Step> steps = {{100.0, 1}, {100.5, 1}, {100.999, 1}, {101.0, 2}, {101.9, 2},
                                   {102.0, 3}, {106.0, 4}, {106.5, 4},   {107.0, 5}};
  // For example, 101.9 is 0.9 s after the announcement at 101.0 and sends nothing, while 102.0 is
  // a full interval and does. After the stall the next one is due at 107.0, one interval from
  // 106.0.
  for (const auto& s : steps) {
    now_s_ = s.at_s;
    desk->poll();
    EXPECT_EQ(desk->counters().announcements_sent, s.sent_total) << "at " << s.at_s << " s";
  }
  EXPECT_EQ(desk->counters().send_failures, 0u);
}

struct Foreign {
  const char* what;
  Bytes datagram;
  // Pointer to the counter that must go up for this datagram, so one loop can check different
  // counters.
  std::uint64_t LanDiscoveryCounters::*counter;
};

TEST_F(LanDiscoveryTest, ForeignAndDamagedDatagramsAreCountedAndIgnored) {
  auto phone = listener();
  const Bytes name = encode_utf16le("Desk");
  Bytes cut_short = announcement(kKey, name);
  // The length field still says 8 bytes while 7 are left.
  cut_short.pop_back();
  Bytes header_part = announcement(kKey, name);
  // Ends at 12 of the 18 header bytes, in the middle of the sender id, with key and versions
  // intact.
  header_part.resize(12);
  Bytes trailing = announcement(kKey, name);
  trailing.push_back(0);
  Bytes other_version = announcement(kKey, name);
  // Offset 4 is the low byte of the version and offset 6, used below, that of the sub-version.
  // Sub-version 1 is valid, so 2 is the first unknown one.
  other_version[4] = 9;
  Bytes other_sub_version = announcement(kKey, name);
  other_sub_version[6] = 2;
  const std::size_t limit = phone->config().max_data_bytes;

  using C = LanDiscoveryCounters;
  // The 60000-byte case still fits the 16-bit length field and a single UDP datagram, so it really
  // is sent and has to be recognised as oversized on receipt.
  const std::vector<Foreign> cases = {
      {"another key", announcement(kKey + 1, name), &C::wrong_key},
      {"another version", other_version, &C::wrong_version},
      {"another sub-version", other_sub_version, &C::wrong_version},
      {"empty datagram", {}, &C::truncated},
      {"header only in part", header_part, &C::truncated},
      {"data cut short", cut_short, &C::truncated},
      {"bytes after the data", trailing, &C::oversized},
      {"data over the limit", announcement(kKey, Bytes(limit + 2, 'x')), &C::oversized},
      {"datagram far over the buffer", announcement(kKey, Bytes(60000, 'x')), &C::oversized},
  };
  std::uint64_t sent = 0;
  for (const auto& c : cases) {
    // Several cases share a counter, so the check is on the change and not on the total.
    const std::uint64_t before = phone->counters().*c.counter;
    send_raw(c.datagram);
    receive_all({phone.get()}, ++sent);
    EXPECT_EQ(phone->counters().*c.counter, before + 1) << c.what;
    EXPECT_TRUE(phone->table()->empty()) << c.what;
  }
  EXPECT_EQ(phone->counters().accepted, 0u);

  // The listener still works after all of that.
  send_raw(announcement(kKey, name));
  // Good and bad datagrams alike count as received, so the running total simply goes on.
  receive_all({phone.get()}, ++sent);
  EXPECT_EQ(heard(*phone), (Heard{{"127.0.0.9", "Desk"}}));
}

TEST_F(LanDiscoveryTest, OddLengthNameIsKeptAsSentAndDecodesWithoutCrashing) {
  auto phone = listener();
  // Two whole UTF-16 units and a lone fifth byte. The table keeps the five bytes as they came;
  // only decoding turns the lone one into the replacement character U+FFFD, which is EF BF BD in
  // UTF-8.
  const Bytes odd = {'P', 0, 'C', 0, 0x21};
  send_raw(announcement(kKey, odd));
  receive_all({phone.get()}, 1);
  ASSERT_EQ(phone->table()->size(), 1u);
  EXPECT_EQ(phone->table()->entries()[0].data, odd);
  EXPECT_EQ(decode_utf16le(phone->table()->entries()[0].data), "PC\xEF\xBF\xBD");
}

TEST_F(LanDiscoveryTest, OwnAnnouncementsAreIgnored) {
  LanDiscoveryConfig same_id;
  same_id.sender_id = 0xA11CE;
  auto phone = listener(same_id);
  // The listener took its own copy of the config, so changing the source address here affects only
  // the second discovery. The two still share the sender id, and that is what marks the datagram
  // as own, not the address.
  same_id.source_address = "127.0.0.2";
  auto echo = make(same_id);  // the same discovery's id, as if heard back from the network
  echo->set_data(encode_utf16le("me"));
  ASSERT_TRUE(echo->initialise());
  ASSERT_TRUE(echo->start_as_broadcaster());
  echo->poll();
  auto other = broadcaster(3, "other");
  other->poll();
  // Both datagrams arrive; one is dropped as own and one is listed.
  receive_all({phone.get()}, 2);
  EXPECT_EQ(phone->counters().own, 1u);
  EXPECT_EQ(heard(*phone), (Heard{{"127.0.0.3", "other"}}));
}

TEST_F(LanDiscoveryTest, InitialiseStartsANewEmptyTableAndStopRemovesIt) {
  auto phone = make();
  EXPECT_FALSE(phone->table()) << "no table before the first initialise";
  ASSERT_TRUE(phone->initialise());
  ASSERT_TRUE(phone->table());
  EXPECT_TRUE(phone->table()->empty());
  ASSERT_TRUE(phone->start_as_listener());
  EXPECT_TRUE(phone->running());

  send_raw(announcement(kKey, encode_utf16le("Desk")));
  receive_all({phone.get()}, 1);
  // Taken while the table is alive, and checked below, so that its turning empty can only come
  // from stop().
  const Ref<const AnnouncementTable> old_table = phone->table();
  ASSERT_EQ(old_table->size(), 1u);

  phone->stop();
  EXPECT_FALSE(phone->running());
  EXPECT_FALSE(phone->table()) << "stop removes the table";
  EXPECT_FALSE(old_table) << "a kept reference reads as absent, it does not dangle";

  ASSERT_TRUE(phone->initialise());
  ASSERT_TRUE(phone->table());
  EXPECT_TRUE(phone->table()->empty());
  ASSERT_TRUE(phone->start_as_listener()) << "the port can be bound again after stop";
  send_raw(announcement(kKey, encode_utf16le("Desk")));
  // Waits for 2 because the received counter carries on over stop() and initialise(), unlike the
  // table. Waiting for 1 would return before the new datagram is sure to have been read.
  receive_all({phone.get()}, 2);
  EXPECT_EQ(heard(*phone), (Heard{{"127.0.0.9", "Desk"}}));
  phone->stop();
  phone->stop();  // harmless twice
  EXPECT_FALSE(phone->table());
}

TEST_F(LanDiscoveryTest, MisuseIsRefusedSayingWhatToDo) {
  auto d = make();
  EXPECT_EQ(d->start_as_listener().message(),
            "discovery: start_as_listener() before initialise(); call initialise() first");
  EXPECT_EQ(d->start_as_broadcaster().message(),
            "discovery: start_as_broadcaster() before initialise(); call initialise() first");
  ASSERT_TRUE(d->initialise());
  ASSERT_TRUE(d->start_as_listener());
  // The role cannot be switched while running, not even from listener to broadcaster.
  EXPECT_EQ(d->start_as_broadcaster().message(),
            "discovery: start_as_broadcaster() while running; call stop() first");
  EXPECT_EQ(d->initialise().message(), "discovery: initialise() while running; call stop() first");
  EXPECT_EQ(d->mode(), DiscoveryMode::Listener) << "a refused call changes nothing";
  EXPECT_TRUE(d->table());
}

struct BadStart {
  const char* what;
  // Damages either the config or the data, starting from settings that are otherwise good, so the
  // refusal can only come from that one change.
  std::function<void(LanDiscoveryConfig&, Bytes& data)> spoil;
  const char* message_part;
};

TEST_F(LanDiscoveryTest, BroadcasterWithBadSettingsDoesNotStartAndSaysWhatToFix) {
  const std::vector<BadStart> cases = {
      {"host name as broadcast address",
       [](LanDiscoveryConfig& c, Bytes&) { c.broadcast_addresses = {"lan.example"}; },
       "\"lan.example\" is not a dotted IPv4 address"},
      {"source address of another host",
       [](LanDiscoveryConfig& c, Bytes&) { c.source_address = "203.0.113.5"; },
       "cannot send from 203.0.113.5"},
      {"zero interval", [](LanDiscoveryConfig& c, Bytes&) { c.broadcast_interval_s = 0; },
       "interval must be a positive"},
      {"name longer than the data limit",
       [](LanDiscoveryConfig& c, Bytes& data) { data.assign(c.max_data_bytes + 1, 'x'); },
       "use a shorter device name"},
  };
  for (const auto& c : cases) {
    LanDiscoveryConfig config;
    // Built by hand and not through make(), which would overwrite the broadcast addresses and so
    // undo the first case.
    config.port = port_;
    config.broadcast_addresses = {kLoopbackBroadcast};
    Bytes data = encode_utf16le("Desk");
    c.spoil(config, data);
    LanDiscovery d(config);
    d.set_data(data);
    // initialise() accepts the bad settings; the refusal comes from start_as_broadcaster().
    ASSERT_TRUE(d.initialise());
    const VoidResult started = d.start_as_broadcaster();
    EXPECT_NE(started.message().find(c.message_part), std::string::npos)
        << c.what << ": " << started.message();
    EXPECT_FALSE(d.running()) << c.what;
  }
}

TEST_F(LanDiscoveryTest, ListenerOnAPortHeldByAnotherProgramReportsItAndStaysStopped) {
  // A program that binds the port without sharing it (no SO_REUSEPORT) keeps listeners out.
  const int holder = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = 0;  // a port of its own, not the shared one the fixture holds
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  // Port 0 let the system choose, so the number has to be read back from the socket.
  ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Must come before make(), which copies port_ into the config.
  port_ = ntohs(address.sin_port);

  auto phone = make();
  ASSERT_TRUE(phone->initialise());
  const VoidResult started = phone->start_as_listener();
  EXPECT_FALSE(phone->running());
  EXPECT_TRUE(phone->table()) << "the table made by initialise stays";
  // rfind with position 0 finds only a match at the very start, so this checks the beginning of
  // the message.
  EXPECT_EQ(started.message().rfind("discovery: cannot listen for desktops: cannot listen on UDP "
                                    "port " +
                                        std::to_string(port_),
                                    0),
            0u)
      << started.message();
  EXPECT_NE(started.message().find("another program holds the port"), std::string::npos);
  close(holder);
  // No second initialise() is needed, since the failed start left the table in place.
  EXPECT_TRUE(phone->start_as_listener()) << "retrying works once the port is free";
}

TEST_F(LanDiscoveryTest, AFullTableGivesWayToANewSenderAndKeepsTheOneHeardAgain) {
  LanDiscoveryConfig small;
  // Last heard when the third sender arrives at 101.5: .11 at 101.0 and .12 at 100.0. The one
  // silent longest, .12, gives up its place.
  small.max_senders = 2;
  auto phone = listener(small);
  send_raw(announcement(kKey, encode_utf16le("one")), "127.0.0.11");
  send_raw(announcement(kKey, encode_utf16le("two")), "127.0.0.12");
  receive_all({phone.get()}, 2);
  now_s_ += 1.0;
  send_raw(announcement(kKey, encode_utf16le("one again")), "127.0.0.11");
  receive_all({phone.get()}, 3);
  now_s_ += 0.5;
  send_raw(announcement(kKey, encode_utf16le("three")), "127.0.0.13");
  receive_all({phone.get()}, 4);
  EXPECT_EQ(heard(*phone), (Heard{{"127.0.0.11", "one again"}, {"127.0.0.13", "three"}}));
  EXPECT_EQ(phone->counters().replaced, 1u);
  // Counts newcomers turned away, and here the newcomer got in by replacement.
  EXPECT_EQ(phone->counters().table_full, 0u);
}

TEST_F(LanDiscoveryTest, ADesktopThatStopsAnnouncingLeavesTheListAFewIntervalsLater) {
  LanDiscoveryConfig config;
  config.broadcast_interval_s = 1.0;
  config.entry_lifetime_intervals = 4.0;
  auto phone = listener(config);
  auto desk = broadcaster(2, "Office");
  desk->poll();
  receive_all({phone.get()}, 1);
  ASSERT_EQ(heard(*phone), (Heard{{"127.0.0.2", "Office"}}));
  // Kept to show that the revision stays the same while nothing in the table changes and moves on
  // when an entry goes.
  const auto revision = phone->table()->revision();

  // The lifetime is 4 intervals of 1 s. At an age of exactly 4.0 s the entry stays; at 4.1 s it is
  // gone.
  now_s_ += 4.0;
  phone->poll();
  EXPECT_EQ(heard(*phone), (Heard{{"127.0.0.2", "Office"}})) << "kept through three lost ones";
  EXPECT_EQ(phone->table()->revision(), revision);
  now_s_ += 0.1;
  // Nothing new arrives here: poll() itself removes what has grown too old, so a phone that is not
  // polled keeps its old list.
  phone->poll();
  EXPECT_TRUE(heard(*phone).empty());
  EXPECT_EQ(phone->counters().expired, 1u);
  EXPECT_NE(phone->table()->revision(), revision);
}

TEST_F(LanDiscoveryTest, TheIdentityFingerprintGoesOutAndIsHeardWithThePairingCheck) {
  auto phone = listener();
  const std::string paired(64, 'c');
  // Installed after the phone has started but before anything is received, so both announcements
  // go through it. Its answer is stored in the entry's pairing field.
  phone->set_pairing_check([&](const ReceivedAnnouncement& e) {
    return e.identity_fingerprint == paired ? DesktopPairing::Paired : DesktopPairing::Unpaired;
  });
  auto known = broadcaster(2, "Office");
  // Set on a running broadcaster, yet in time for its first announcement, which goes out with the
  // first poll() below.
  EXPECT_TRUE(known->set_identity_fingerprint(std::string(64, 'C')));  // announced in lowercase
  EXPECT_EQ(known->identity_fingerprint(), paired);
  auto plain = broadcaster(3, "Study");  // an earlier desktop, without identity
  {
    // Never polled, so it announces nothing and the phone expects two datagrams, not three.
    auto odd = broadcaster(4, "Den");
    const VoidResult refused = odd->set_identity_fingerprint("not a fingerprint");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("is not a fingerprint"), std::string::npos);
    EXPECT_TRUE(odd->identity_fingerprint().empty());
  }
  // This order decides which desktop is entry 0 and which entry 1 below.
  known->poll();
  plain->poll();
  receive_all({phone.get()}, 2);
  const auto table = phone->table();
  ASSERT_EQ(table->size(), 2u);
  EXPECT_EQ(table->entries()[0].identity_fingerprint, paired);
  EXPECT_EQ(table->entries()[0].pairing, DesktopPairing::Paired);
  EXPECT_EQ(table->entries()[1].identity_fingerprint, "");
  EXPECT_EQ(table->entries()[1].pairing, DesktopPairing::Unpaired);
}

TEST_F(LanDiscoveryTest, OnePollReadsAtMostItsShareAndLeavesTheRestForTheNextFrame) {
  LanDiscoveryConfig config;
  // The limit counts datagrams read, not entries accepted, and keeps a burst from holding up a
  // single frame.
  config.max_datagrams_per_poll = 3;
  auto phone = make(config);
  ASSERT_TRUE(phone->initialise());
  ASSERT_TRUE(phone->start_as_listener());
  auto witness = listener();  // hears the same five, so we know they have all arrived
  // A foreign key is enough here, as rejected datagrams count as received too.
  for (int i = 0; i < 5; ++i) send_raw(announcement(kKey + 1, {}));
  receive_all({witness.get()}, 5);
  // Fatal on purpose: unless all five are known to have arrived, the exact counts below would
  // prove nothing.
  ASSERT_EQ(witness->counters().datagrams_received, 5u);
  phone->poll();
  // Three of the five are read now; the other two wait in the phone's socket for the next poll().
  EXPECT_EQ(phone->counters().datagrams_received, 3u);
  phone->poll();
  EXPECT_EQ(phone->counters().datagrams_received, 5u);
}

}  // namespace
}  // namespace tiltaim
