#pragma once
// A trusted list in memory for network tests about pairing: fingerprint -> name, a name known
// under another key reading as a changed key, and the desktop keys last proved at each host.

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
  std::map<std::string, PublicKey, std::less<>> keys;
  std::optional<PublicKey> key_at(std::string_view host) const override {
    const auto it = keys.find(host);
    if (it == keys.end()) return std::nullopt;
    return it->second;
  }
  void remember_key_at(std::string_view host, const PublicKey& key) override {
    keys[std::string(host)] = key;
  }
};

}  // namespace tiltaim::test
