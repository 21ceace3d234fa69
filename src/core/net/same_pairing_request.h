#pragma once
// Whether a pairing request is still the one a person was shown: an answer belongs to the
// request whose code the person read, so whoever answers (the desktop's dialog, its terminal)
// compares what waits now with what it showed before acting on it.

#include "core/net/network_config.h"

namespace tiltaim {

// The same connection, key and code. Another request in the place of the one shown (a phone
// that left and another that asked in the same moment) differs in all three: its connection
// is new, and its key and code are its own.
inline bool same_pairing_request(const PairingRequest& a, const PairingRequest& b) {
  return a.connection == b.connection && a.fingerprint == b.fingerprint && a.code == b.code;
}

}  // namespace tiltaim
