#pragma once
// Which long-term keys the networking layer may trust: the desktop's list of trusted phones,
// the phone's list of desktops it paired with. The layer asks after each handshake and tells
// it when a pairing was made; where the lists live is the implementer's business
// (connection/trusted_devices.h keeps them in the preference store).

#include <optional>
#include <string>
#include <string_view>

#include "core/crypto.h"

namespace tiltaim {

enum class TrustVerdict {
  Trusted,     // this key was paired with (or trusted from the command line)
  Unknown,     // never seen: a pairing may start
  KeyChanged,  // another key was paired under this name: someone may pose as that device
};

// One entry of a trusted list.
struct TrustedDevice {
  std::string fingerprint;   // core/net/fingerprint.h
  std::string first_paired;  // UTC, "2024-05-01T09:30:00Z"; empty for one trusted by a file
  std::string name;          // as the device called itself, made safe to show
};

class PeerTrust {
 public:
  virtual ~PeerTrust() = default;
  // `name` is what the device says it is called (already passed through shown_text).
  virtual TrustVerdict check(std::string_view name, std::string_view fingerprint) const = 0;
  // A pairing was accepted: trust this key from now on.
  virtual void remember(std::string_view name, std::string_view fingerprint) = 0;

  // Phone: the long-term key of the desktop that last proved it at the IPv4 address `host`,
  // kept so that the next connection there proves this phone's key in its first message. The
  // layer uses it only while that key is trusted. A list that keeps no keys returns none.
  virtual std::optional<PublicKey> key_at(std::string_view /*host*/) const { return std::nullopt; }
  virtual void remember_key_at(std::string_view /*host*/, const PublicKey& /*key*/) {}
};

}  // namespace tiltaim
