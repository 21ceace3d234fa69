#pragma once
// How a heard desktop stands with this phone's known desktops (connection/trusted_devices.h),
// for discovery's table (core/announcement_table.h): paired when it announces the fingerprint
// of a known desktop; not verified when it has a known desktop's name, or a name that reads
// like one (core/lookalike_names.h), but another fingerprint or none, which a reinstalled
// desktop or another device posing as it would show; else unpaired. What an announcement says
// is only a claim; the handshake proves the key.

#include "core/announcement_table.h"

namespace tiltaim {

class TrustedDevices;

DesktopPairing announced_pairing(const TrustedDevices& known_desktops,
                                 const ReceivedAnnouncement& heard);

// A check for Discovery::set_pairing_check. NOTE: `known_desktops` must outlive the discovery.
PairingCheck pairing_check_for(const TrustedDevices& known_desktops);

}  // namespace tiltaim
