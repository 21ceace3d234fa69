// The received-announcements table on its own, with times given by the test (seconds).

#include "core/announcement_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tiltaim {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kName = {'D', 0};
const Bytes kRenamed = {'E', 0};
const std::string kPairedKey(64, 'a');
const std::string kOtherKey(64, 'b');

std::vector<std::string> addresses(const AnnouncementTable& table) {
  std::vector<std::string> out;
  for (const auto& e : table.entries()) out.push_back(e.address);
  return out;
}

std::string forger(int i) {
  return "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

// Paired exactly when the announced key is kPairedKey.
DesktopPairing by_key(const ReceivedAnnouncement& e) {
  return e.identity_fingerprint == kPairedKey ? DesktopPairing::Paired : DesktopPairing::Unpaired;
}

TEST(AnnouncementTable, EntriesExpireALifetimeAfterTheirLastAnnouncement) {
  AnnouncementTable table({.capacity = 8, .lifetime_s = 4.0});
  table.record("10.0.0.1", kName, {}, 0.0);
  table.record("10.0.0.2", kName, {}, 1.0);
  table.record("10.0.0.1", kName, {}, 3.0);  // announces again: its clock starts over

  EXPECT_EQ(table.expire(4.0), 0u) << "exactly the lifetime is not yet too old";
  EXPECT_EQ(table.expire(5.5), 1u);
  EXPECT_EQ(addresses(table), (std::vector<std::string>{"10.0.0.1"}));
  EXPECT_EQ(table.expire(7.5), 1u);
  EXPECT_TRUE(table.empty());

  // A sender heard again after expiring comes back as a new entry, at the end.
  table.record("10.0.0.2", kName, {}, 8.0);
  table.record("10.0.0.1", kName, {}, 8.5);
  EXPECT_EQ(addresses(table), (std::vector<std::string>{"10.0.0.2", "10.0.0.1"}));
}

TEST(AnnouncementTable, AFullTableGivesWayToNewSendersButKeepsTheOnesHeardAgain) {
  AnnouncementTable table({.capacity = 4, .lifetime_s = 4.0});
  // Two desktops that keep announcing, then one-shot forgeries.
  table.record("10.9.0.1", kName, {}, 0.0);
  table.record("10.9.0.2", kName, {}, 0.0);
  table.record("10.9.0.1", kName, {}, 1.0);
  table.record("10.9.0.2", kName, {}, 1.0);
  double t = 1.0;
  for (int i = 0; i < 1000; ++i) {
    t += 0.001;
    const auto result = table.record(forger(i), kName, {}, t);
    ASSERT_NE(result, AnnouncementTable::Record::Full) << "forger " << i;
  }
  EXPECT_EQ(table.size(), 4u);
  // The two heard again stay, in first-heard order; the forgeries churn among themselves, the
  // latest two holding the other places.
  EXPECT_EQ(addresses(table),
            (std::vector<std::string>{"10.9.0.1", "10.9.0.2", forger(998), forger(999)}));

  // Among entries heard again, the one heard longest ago gives way.
  AnnouncementTable steady({.capacity = 2, .lifetime_s = 4.0});
  for (double at : {0.0, 1.0}) {
    steady.record("10.9.0.1", kName, {}, at);
    steady.record("10.9.0.2", kName, {}, at + 0.5);
  }
  EXPECT_EQ(steady.record("10.9.0.3", kName, {}, 2.0), AnnouncementTable::Record::Replaced);
  EXPECT_EQ(addresses(steady), (std::vector<std::string>{"10.9.0.2", "10.9.0.3"}));
}

TEST(AnnouncementTable, APairedDesktopIsNeverPushedOutAndACopiedKeyProtectsOnlyOneEntry) {
  AnnouncementTable table(
      {.capacity = 3, .lifetime_s = 4.0, .pairing_check = by_key, .count_interval_s = 0.5});
  table.record("10.9.0.1", kName, kPairedKey, 0.0);  // heard once only, and long ago
  ASSERT_EQ(table.entries()[0].pairing, DesktopPairing::Paired);
  for (int i = 0; i < 100; ++i) table.record(forger(i), kName, kOtherKey, 1.0 + i * 0.01);
  EXPECT_EQ(addresses(table), (std::vector<std::string>{"10.9.0.1", forger(98), forger(99)}));
  EXPECT_EQ(table.entries()[1].pairing, DesktopPairing::Unpaired);

  // The desktop keeps announcing; a burst of forgeries copies its key, one of them announcing
  // a hundred times in half a second. The desktop has announced longest and keeps its place.
  for (double t : {2.0, 3.0}) table.record("10.9.0.1", kName, kPairedKey, t);
  for (int i = 0; i < 100; ++i) table.record("10.8.0.1", kName, kPairedKey, 3.1 + i * 0.005);
  for (int i = 100; i < 300; ++i) {
    const auto result = table.record(forger(i), kName, kPairedKey, 3.7 + i * 0.001);
    EXPECT_NE(result, AnnouncementTable::Record::Full) << "forger " << i;
    ASSERT_NE(table.find("10.9.0.1"), nullptr) << "after forger " << i;
  }

  // Copies that have announced longer than the desktop hold the protection among themselves,
  // one at a time: the table never fills with protected entries.
  AnnouncementTable copied(
      {.capacity = 3, .lifetime_s = 4.0, .pairing_check = by_key, .count_interval_s = 0.5});
  for (double t : {0.0, 1.0, 2.0}) {
    for (int i = 0; i < 3; ++i) copied.record(forger(i), kName, kPairedKey, t + i * 0.1);
  }
  EXPECT_EQ(copied.record("10.9.0.1", kName, kPairedKey, 2.5), AnnouncementTable::Record::Replaced);
  EXPECT_EQ(copied.record("10.9.0.2", kName, kOtherKey, 2.6), AnnouncementTable::Record::Replaced);

  // A table holding only protected entries refuses a newcomer instead of dropping one.
  AnnouncementTable tiny({.capacity = 1, .lifetime_s = 4.0, .pairing_check = by_key});
  tiny.record("10.9.0.1", kName, kPairedKey, 0.0);
  EXPECT_EQ(tiny.record("10.9.0.7", kName, kOtherKey, 0.5), AnnouncementTable::Record::Full);
  EXPECT_EQ(addresses(tiny), (std::vector<std::string>{"10.9.0.1"}));
}

TEST(AnnouncementTable, TheRevisionChangesExactlyWhenTheShownEntriesChange) {
  DesktopPairing pairing = DesktopPairing::Unpaired;
  AnnouncementTable table({.capacity = 2,
                           .lifetime_s = 4.0,
                           .pairing_check = [&](const ReceivedAnnouncement&) { return pairing; }});
  std::set<std::uint64_t> seen = {table.revision()};
  // Each step, and whether a list of the entries would look different after it.
  struct Step {
    const char* what;
    std::function<void()> run;
    bool changes;
  };
  const std::vector<Step> steps = {
      {"a new sender", [&] { table.record("10.0.0.1", kName, {}, 0.0); }, true},
      {"the same again", [&] { table.record("10.0.0.1", kName, {}, 1.0); }, false},
      {"renamed", [&] { table.record("10.0.0.1", kRenamed, {}, 2.0); }, true},
      {"announces a key", [&] { table.record("10.0.0.1", kRenamed, kOtherKey, 2.5); }, true},
      {"paired since",
       [&] {
         pairing = DesktopPairing::Paired;
         table.record("10.0.0.1", kRenamed, kOtherKey, 3.0);
       },
       true},
      {"a second sender",
       [&] {
         pairing = DesktopPairing::Unpaired;
         table.record("10.0.0.2", kName, {}, 3.0);
       },
       true},
      {"a third in a full table", [&] { table.record("10.0.0.3", kName, {}, 3.5); }, true},
      {"nothing expired yet", [&] { table.expire(5.0); }, false},
      {"expired", [&] { table.expire(9.0); }, true},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = table.revision();
    step.run();
    if (step.changes) {
      EXPECT_TRUE(seen.insert(table.revision()).second) << step.what << ": a revision seen before";
    } else {
      EXPECT_EQ(table.revision(), before) << step.what;
    }
  }
  // A new table never starts at a revision an old one had.
  const AnnouncementTable next({});
  EXPECT_FALSE(seen.contains(next.revision()));
}

}  // namespace
}  // namespace tiltaim
