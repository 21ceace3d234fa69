#pragma once
// Security settings for the networking layers of tests: the libsodium primitives, a fresh
// identity per layer, and by default a trusted list that trusts every key, for tests about
// anything but pairing. Link tiltaim_platform_sodium.

#include <string>

#include "core/net/network.h"
#include "support/test_crypto.h"

namespace tiltaim::test {

class TrustEveryone final : public PeerTrust {
 public:
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Trusted;
  }
  void remember(std::string_view, std::string_view) override {}
};

inline PeerTrust& trust_everyone() {
  static TrustEveryone trust;
  return trust;
}

// Gives `config` the primitives, a new key pair and `trust` (every key when none is given).
inline NetworkConfig& with_test_security(NetworkConfig& config, PeerTrust* trust = nullptr,
                                         std::string device_name = "test device") {
  config.crypto = &test_crypto();
  config.identity = test_crypto().generate_key_pair();
  config.trust = trust ? trust : &trust_everyone();
  config.device_name = std::move(device_name);
  return config;
}

}  // namespace tiltaim::test
