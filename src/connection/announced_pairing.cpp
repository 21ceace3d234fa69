#include "connection/announced_pairing.h"

#include <string>

#include "core/net/peer_trust.h"
#include "core/shown_text.h"
#include "core/utf16.h"

namespace tiltaim {

DesktopPairing announced_pairing(const PeerTrust& known_desktops,
                                 const ReceivedAnnouncement& heard) {
  // Names are compared as the list stores them: made safe to show.
  const std::string name = shown_text(decode_utf16le(heard.data));
  switch (known_desktops.check(name, heard.identity_fingerprint)) {
    case TrustVerdict::Trusted:
      return heard.identity_fingerprint.empty() ? DesktopPairing::NotVerified
                                                : DesktopPairing::Paired;
    case TrustVerdict::KeyChanged:
      return DesktopPairing::NotVerified;
    case TrustVerdict::Unknown:
      break;
  }
  return DesktopPairing::Unpaired;
}

PairingCheck pairing_check_for(const PeerTrust& known_desktops) {
  return [&known_desktops](const ReceivedAnnouncement& heard) {
    return announced_pairing(known_desktops, heard);
  };
}

}  // namespace tiltaim
