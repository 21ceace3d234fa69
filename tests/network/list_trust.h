#pragma once
// A trusted list in memory for network tests about pairing: fingerprint -> name, a name known
// under another key reading as a changed key.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/net/peer_trust.h"

namespace tiltaim::test {

// A trusted list in memory: fingerprint -> name.
class ListTrust final : public PeerTrust {
 public:
  std::map<std::string, std::string, std::less<>> known;
  TrustVerdict check(std::string_view name, std::string_view fingerprint) const override {
    if (known.count(fingerprint)) return TrustVerdict::Trusted;
    for (const auto& [fp, known_name] : known)
      if (known_name == name) return TrustVerdict::KeyChanged;
    return TrustVerdict::Unknown;
  }
  void remember(std::string_view name, std::string_view fingerprint) override {
    known.emplace(std::string(fingerprint), std::string(name));
  }
};

}  // namespace tiltaim::test
