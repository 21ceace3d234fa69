#include "connection/announced_pairing.h"

#include <string>
#include <vector>

#include "connection/trusted_devices.h"
#include "core/lookalike_names.h"
#include "core/shown_text.h"
#include "core/utf16.h"

namespace tiltaim {

DesktopPairing announced_pairing(const TrustedDevices& known_desktops,
                                 const ReceivedAnnouncement& heard) {
  // Names are compared as the list stores them: made safe to show. The list is read once: it
  // is asked on every announcement, a flood's included.
  const std::string name = shown_text(decode_utf16le(heard.data));
  const std::vector<TrustedDevice> known = known_desktops.entries();
  for (const TrustedDevice& desktop : known)
    if (!heard.identity_fingerprint.empty() && desktop.fingerprint == heard.identity_fingerprint)
      return DesktopPairing::Paired;
  // A known desktop's name, or one that reads like it ("Оffice" with a Cyrillic "О"), with
  // another key or none.
  const std::string skeleton = lookalike_skeleton(name);
  for (const TrustedDevice& desktop : known)
    if (!desktop.name.empty() &&
        (desktop.name == name || lookalike_skeleton(desktop.name) == skeleton))
      return DesktopPairing::NotVerified;
  return DesktopPairing::Unpaired;
}

PairingCheck pairing_check_for(const TrustedDevices& known_desktops) {
  return [&known_desktops](const ReceivedAnnouncement& heard) {
    return announced_pairing(known_desktops, heard);
  };
}

}  // namespace tiltaim
