// The trusted lists over the preference store: what is remembered is trusted and stays after
// a restart of the list, a phone's known desktop with a new key reads as changed, forgetting by
// fingerprint, name or "all", entries trusted for one run only, and authorized-keys style text.

#include <gtest/gtest.h>

#include "connection/trusted_devices.h"
#include "platform/prefs/memory_preferences.h"

namespace tiltaim {
namespace {

// Drives a TrustedDevices list over an in-memory preference store, so that a test can read what
// the list stored as plain text, or put text there for the list to read. The list kind passed to
// the constructor decides the storage key and the rule for a known name with a new key. A second
// list over the same store plays the part of a restart, since the store is all that the two share.
// The fingerprints are 64 characters of one hex digit, well formed and easy to tell apart.
const std::string kA(64, 'a'), kB(64, 'b'), kC(64, 'c');

// Passed to the lists as their clock, so a stored line can be compared whole, time included.
std::string fixed_now() {
  return "2024-05-01T09:30:00Z";
}

TEST(TrustedDevices, RememberedKeysAreTrustedAndStoredInTheirOwnKey) {
  MemoryPreferences prefs;
  TrustedDevices phones(prefs, TrustedList::Phones, fixed_now);
  EXPECT_EQ(phones.check("Ann's phone", kA), TrustVerdict::Unknown);
  phones.remember("Ann's phone", kA);
  phones.remember("Ann's phone again", kA);  // already there: unchanged
  EXPECT_EQ(phones.check("anything", kA), TrustVerdict::Trusted);
  EXPECT_EQ(phones.check("Ann's phone", kB), TrustVerdict::Unknown)
      << "the desktop trusts keys, not names";
  // One line per device: fingerprint, time, then the name, which comes last because it may hold
  // spaces. A single line with the old name shows that the second remember neither added nor
  // renamed.
  EXPECT_EQ(prefs.get_string("TrustedPhones", ""), kA + " 2024-05-01T09:30:00Z Ann's phone\n");

  TrustedDevices later(prefs, TrustedList::Phones, fixed_now);
  const auto entries = later.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fingerprint, kA);
  EXPECT_EQ(entries[0].first_paired, "2024-05-01T09:30:00Z");
  EXPECT_EQ(entries[0].name, "Ann's phone");
  EXPECT_FALSE(prefs.has_key("KnownDesktops"));
}

TEST(TrustedDevices, APhoneKeepsTheLatestDesktopKeyOfEachAddress) {
  MemoryPreferences prefs;
  TrustedDevices desktops(prefs, TrustedList::Desktops, fixed_now);
  PublicKey one{}, two{};
  one.fill(0x01);
  two[0] = 0xAB;
  EXPECT_FALSE(desktops.key_at("192.168.1.20"));
  desktops.remember_key_at("192.168.1.20", one);
  desktops.remember_key_at("192.168.1.21", one);
  desktops.remember_key_at("192.168.1.20", two);  // another desktop there now
  EXPECT_EQ(desktops.key_at("192.168.1.20"), two);
  EXPECT_EQ(desktops.key_at("192.168.1.21"), one);
  EXPECT_EQ(prefs.get_string("KnownDesktopKeys", "").substr(0, 16), "192.168.1.20 ab0");
  for (int i = 0; i < 40; ++i) desktops.remember_key_at("10.0.0." + std::to_string(i), one);
  EXPECT_FALSE(desktops.key_at("192.168.1.20")) << "only the latest addresses are kept";
  EXPECT_TRUE(desktops.key_at("10.0.0.39"));
  prefs.set_string("KnownDesktopKeys", "10.0.0.1 not-a-key\n");
  EXPECT_FALSE(desktops.key_at("10.0.0.1")) << "a hand-edited line that holds no key";

  TrustedDevices phones(prefs, TrustedList::Phones, fixed_now);
  phones.remember_key_at("192.168.1.20", one);
  EXPECT_FALSE(phones.key_at("192.168.1.20")) << "the desktop keeps no keys";
}

TEST(TrustedDevices, APhoneSeesAKnownDesktopsNewKeyAsChanged) {
  MemoryPreferences prefs;
  TrustedDevices desktops(prefs, TrustedList::Desktops, fixed_now);
  desktops.remember("OFFICE-PC", kA);
  EXPECT_EQ(desktops.check("OFFICE-PC", kA), TrustVerdict::Trusted);
  // The fingerprint is looked up first; the name counts only when the key is not in the list. An
  // empty name matches no entry, so it gives Unknown and not KeyChanged.
  EXPECT_EQ(desktops.check("OFFICE-PC", kB), TrustVerdict::KeyChanged);
  EXPECT_EQ(desktops.check("HOME-PC", kB), TrustVerdict::Unknown);
  EXPECT_EQ(desktops.check("", kB), TrustVerdict::Unknown);
}

TEST(TrustedDevices, ForgettingByFingerprintNameOrAll) {
  MemoryPreferences prefs;
  TrustedDevices phones(prefs, TrustedList::Phones, fixed_now);
  phones.remember("one", kA);
  phones.remember("two", kB);
  phones.remember("three", kC);
  // Taken after the three additions, so the rise checked below can come only from forgetting.
  const auto revision = phones.revision();
  EXPECT_EQ(phones.forget(std::string(64, 'A')), 1) << "fingerprints in either case";
  EXPECT_EQ(phones.forget("two"), 1);
  EXPECT_EQ(phones.forget("nobody"), 0);
  EXPECT_GT(phones.revision(), revision);
  ASSERT_EQ(phones.entries().size(), 1u);
  EXPECT_EQ(phones.entries()[0].name, "three");
  EXPECT_EQ(phones.forget("all"), 1);
  EXPECT_TRUE(phones.entries().empty());
}

TEST(TrustedDevices, DevicesTrustedForOneRunAreNeverStored) {
  MemoryPreferences prefs;
  TrustedDevices phones(prefs, TrustedList::Phones, fixed_now);
  phones.trust_for_this_run({{kB, "", "test rig"}});
  EXPECT_EQ(phones.check("", kB), TrustVerdict::Trusted);
  // The count covers stored entries only, and "all" does not end the trust given for this run.
  EXPECT_EQ(phones.forget("all"), 0);
  EXPECT_EQ(phones.check("", kB), TrustVerdict::Trusted);
  EXPECT_EQ(prefs.get_string("TrustedPhones", ""), "");
}

TEST(TrustedDevices, HandEditedEntriesAreCleanedOrSkipped) {
  MemoryPreferences prefs;
  // Of these four lines two survive. A "-" stands for no time and reads back as empty, the
  // carriage return is not kept in the name, and a bare fingerprint is a full entry.
  prefs.set_string("TrustedPhones",
                   "not a fingerprint\n" + kA + " - \xE2\x80\xAE" + "enohp\r\n\n" + kB + "\n");
  TrustedDevices phones(prefs, TrustedList::Phones, fixed_now);
  const auto entries = phones.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "enohp") << "the right-to-left override is dropped";
  EXPECT_EQ(entries[0].first_paired, "");
  EXPECT_EQ(entries[1].fingerprint, kB);
}

TEST(TrustedDevices, AuthorizedKeysTextParsesOrNamesTheBadLine) {
  // This form has no time field: all text after the fingerprint is the name, so "Rig phone 1"
  // stays whole.
  const auto parsed =
      parse_trusted_devices("# test rig\n\n" + kA + " Rig phone 1\r\n  " + kB + "\n");
  ASSERT_TRUE(parsed.ok()) << parsed.message();
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[0].name, "Rig phone 1");
  EXPECT_EQ((*parsed)[1].fingerprint, kB);
  EXPECT_EQ((*parsed)[1].name, "");
  // Unlike the stored list, which skips a bad line, one bad line fails the whole text, even after
  // a good one. Lines count from 1.
  const auto bad = parse_trusted_devices(kA + "\nssh-ed25519 AAAA\n");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.message().find("line 2: \"ssh-ed25519\" is not a fingerprint"), std::string::npos)
      << bad.message();
}

}  // namespace
}  // namespace tiltaim
