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

// The addresses of the entry of kPairedKey, the one leading it first.
std::vector<std::string> paired_addresses(const AnnouncementTable& table) {
  const ReceivedAnnouncement* entry = table.find_paired(kPairedKey);
  if (!entry) return {};
  std::vector<std::string> out = {entry->address};
  out.insert(out.end(), entry->other_addresses.begin(), entry->other_addresses.end());
  return out;
}

TEST(AnnouncementTable, APairedKeyHasOneEntryThatCopiesOfItCannotMultiplyNorPushOut) {
  // As a phone keeps it: 64 entries, four addresses per paired key.
  AnnouncementTable table(
      {.capacity = 64, .lifetime_s = 4.0, .pairing_check = by_key, .count_interval_s = 0.5});
  table.record("10.9.0.1", kName, kPairedKey, 0.0);  // the desktop, heard once only, long ago
  ASSERT_EQ(table.entries()[0].pairing, DesktopPairing::Paired);
  // 62 other desktops that keep announcing.
  for (double t : {0.0, 1.0})
    for (int i = 0; i < 62; ++i)
      table.record("10.7.0." + std::to_string(i + 1), kName, kOtherKey, t);
  ASSERT_EQ(table.size(), 63u);

  // A thousand forgeries copy the desktop's key, each from its own address.
  int refused = 0;
  for (int i = 0; i < 1000; ++i)
    refused += table.record(forger(i), kName, kPairedKey, 1.5 + i * 0.001) ==
                       AnnouncementTable::Record::Full
                   ? 1
                   : 0;
  EXPECT_EQ(refused, 0) << "each takes the place of an earlier copy";
  EXPECT_EQ(table.size(), 63u) << "the copies share the desktop's one entry";
  int paired_entries = 0;
  for (const auto& e : table.entries()) paired_entries += e.pairing == DesktopPairing::Paired;
  EXPECT_EQ(paired_entries, 1);
  // The desktop, heard first, leads; the latest copies churn through the other places.
  EXPECT_EQ(paired_addresses(table),
            (std::vector<std::string>{"10.9.0.1", forger(997), forger(998), forger(999)}));
  for (int i = 0; i < 62; ++i)
    EXPECT_NE(table.find("10.7.0." + std::to_string(i + 1)), nullptr) << "desktop " << i;
  // find() still gives each address its own announcement.
  ASSERT_NE(table.find(forger(999)), nullptr);
  EXPECT_EQ(table.find(forger(999))->identity_fingerprint, kPairedKey);
  EXPECT_TRUE(table.find(forger(999))->other_addresses.empty());

  // A copy that announces faster does not take the lead: the desktop was heard first.
  for (int i = 0; i < 100; ++i) table.record(forger(999), kName, kPairedKey, 2.0 + i * 0.5);
  EXPECT_EQ(table.find_paired(kPairedKey)->address, "10.9.0.1");

  // The leader goes only by not announcing: then the copy heard first after it leads.
  table.expire(7.0);
  EXPECT_EQ(table.find(forger(997)), nullptr);
  EXPECT_EQ(table.find("10.9.0.1"), nullptr);
  EXPECT_EQ(paired_addresses(table), (std::vector<std::string>{forger(999)}));
}

TEST(AnnouncementTable, OnlyUnpairedEntriesGiveWayAndAFullKeyEntryKeepsItsLeader) {
  // A table of paired entries alone refuses a newcomer instead of dropping one.
  AnnouncementTable tiny({.capacity = 1, .lifetime_s = 4.0, .pairing_check = by_key});
  tiny.record("10.9.0.1", kName, kPairedKey, 0.0);
  EXPECT_EQ(tiny.record("10.9.0.7", kName, kOtherKey, 0.5), AnnouncementTable::Record::Full);
  EXPECT_EQ(addresses(tiny), (std::vector<std::string>{"10.9.0.1"}));
  // A key's entry of one address keeps the one heard first.
  AnnouncementTable single(
      {.capacity = 4, .max_addresses_per_key = 1, .lifetime_s = 4.0, .pairing_check = by_key});
  single.record("10.9.0.1", kName, kPairedKey, 0.0);
  EXPECT_EQ(single.record("10.9.0.2", kName, kPairedKey, 0.5), AnnouncementTable::Record::Full);
  EXPECT_EQ(paired_addresses(single), (std::vector<std::string>{"10.9.0.1"}));
  // A full entry: the copy heard once gives way before the one heard again.
  AnnouncementTable two({.capacity = 4,
                         .max_addresses_per_key = 3,
                         .lifetime_s = 4.0,
                         .pairing_check = by_key,
                         .count_interval_s = 0.5});
  two.record("10.9.0.1", kName, kPairedKey, 0.0);
  two.record("10.9.0.2", kName, kPairedKey, 0.1);
  two.record("10.9.0.3", kName, kPairedKey, 0.2);
  two.record("10.9.0.2", kName, kPairedKey, 1.1);
  EXPECT_EQ(two.record("10.9.0.4", kName, kPairedKey, 1.2), AnnouncementTable::Record::Replaced);
  EXPECT_EQ(paired_addresses(two), (std::vector<std::string>{"10.9.0.1", "10.9.0.2", "10.9.0.4"}));
}

TEST(AnnouncementTable, APairingMadeOrForgottenMovesAddressesIntoOrOutOfTheKeyEntry) {
  bool paired = false;
  AnnouncementTable table(
      {.capacity = 3, .lifetime_s = 4.0, .pairing_check = [&](const ReceivedAnnouncement& e) {
         return paired && e.identity_fingerprint == kPairedKey ? DesktopPairing::Paired
                                                               : DesktopPairing::Unpaired;
       }});
  table.record("10.9.0.1", kName, kPairedKey, 0.0);
  table.record("10.9.0.2", kName, kPairedKey, 0.1);
  table.record("10.9.0.3", kName, kOtherKey, 0.2);
  EXPECT_EQ(table.size(), 3u);
  paired = true;  // the person pairs with the desktop: its next announcements say so
  table.record("10.9.0.1", kName, kPairedKey, 1.0);
  table.record("10.9.0.2", kName, kPairedKey, 1.1);
  EXPECT_EQ(addresses(table), (std::vector<std::string>{"10.9.0.1", "10.9.0.3"}));
  EXPECT_EQ(paired_addresses(table), (std::vector<std::string>{"10.9.0.1", "10.9.0.2"}));
  table.record("10.9.0.4", kName, kOtherKey, 1.2);
  EXPECT_EQ(table.size(), 3u);
  paired = false;  // forgotten: each address is an entry again, the table's limit holds
  table.record("10.9.0.2", kName, kPairedKey, 2.0);
  table.record("10.9.0.1", kName, kPairedKey, 2.1);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.find_paired(kPairedKey), nullptr);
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
      {"another address for a paired key",
       [&] {
         pairing = DesktopPairing::Paired;
         table.record("10.0.0.3", kName, kOtherKey, 3.6);
         table.record("10.0.0.4", kName, kOtherKey, 3.7);
       },
       true},
      {"it again", [&] { table.record("10.0.0.4", kName, kOtherKey, 3.8); }, false},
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
