// How a heard announcement stands with the phone's known desktops, over the real trusted list.

#include "connection/announced_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/trusted_devices.h"
#include "core/utf16.h"
#include "platform/prefs/memory_preferences.h"

namespace tiltaim {
namespace {

const std::string kOffice(64, 'a'), kOther(64, 'b');

ReceivedAnnouncement heard(const std::string& name, const std::string& fingerprint) {
  ReceivedAnnouncement a;
  a.address = "192.168.1.20";
  a.data = encode_utf16le(name);
  a.identity_fingerprint = fingerprint;
  return a;
}

struct PairingCase {
  const char* what;
  std::string name;
  std::string fingerprint;
  DesktopPairing expected;
};

TEST(AnnouncedPairing, FollowsTheKnownDesktopsByKeyThenByName) {
  MemoryPreferences prefs;
  TrustedDevices known(prefs, TrustedList::Desktops);
  known.remember("Office", kOffice);
  const std::vector<PairingCase> cases = {
      {"the paired key", "Office", kOffice, DesktopPairing::Paired},
      {"the paired key under a new name", "Office (renamed)", kOffice, DesktopPairing::Paired},
      {"the paired name with another key", "Office", kOther, DesktopPairing::NotVerified},
      {"the paired name with no key (an earlier desktop, or a forgery)", "Office", "",
       DesktopPairing::NotVerified},
      // A right-to-left override does not make a name pass for another, nor hide from the check.
      {"the paired name with a hidden control", "Off\u202Eice", kOther,
       DesktopPairing::NotVerified},
      // Invisible code points do not make another name of it.
      {"the paired name with a zero width space", "Off\u200Bice", kOther,
       DesktopPairing::NotVerified},
      {"the paired name with a byte-order mark", "\uFEFFOffice", kOther,
       DesktopPairing::NotVerified},
      {"the paired name with a word joiner", "Offi\u2060ce", kOther, DesktopPairing::NotVerified},
      // Names that read like the paired one.
      {"a Cyrillic O", "\u041Effice", kOther, DesktopPairing::NotVerified},
      {"a zero for the O", "0ffice", "", DesktopPairing::NotVerified},
      {"a Cyrillic o and e", "Offic\u0435", kOther, DesktopPairing::NotVerified},
      {"the paired key under a look-alike name", "\u041Effice", kOffice, DesktopPairing::Paired},
      {"another case reads as another name", "OFFICE", kOther, DesktopPairing::Unpaired},
      {"a stranger", "Study", kOther, DesktopPairing::Unpaired},
      {"a stranger without a key", "Study", "", DesktopPairing::Unpaired},
  };
  const PairingCheck check = pairing_check_for(known);
  for (const PairingCase& c : cases) {
    EXPECT_EQ(announced_pairing(known, heard(c.name, c.fingerprint)), c.expected) << c.what;
    EXPECT_EQ(check(heard(c.name, c.fingerprint)), c.expected) << c.what;
  }

  // A pairing forgotten shows at the next announcement.
  known.forget("Office");
  EXPECT_EQ(check(heard("Office", kOffice)), DesktopPairing::Unpaired);
}

}  // namespace
}  // namespace tiltaim
