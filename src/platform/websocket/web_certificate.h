#pragma once
// The desktop's own TLS certificate for the phones' browser page: browsers give a page the
// phone's orientation only when it is served over TLS, and a desktop on a home network has no
// name a public authority would certify, so it signs its own. The phone's browser warns once
// about it; what protects the user is still the pairing code and the desktop's identity key,
// which the page checks in its handshake as the native phone does.
//
// Supports: an ECDSA P-256 key and a certificate for it, self-signed with SHA-256, naming the
// device (subject CN) and its local IPv4 addresses and host name (subjectAltName), valid for
// 825 days; checking that a stored pair belongs together and is still valid; the certificate's
// SHA-256 fingerprint, as a browser shows it.
// Does not support: other key types, certificate chains, revocation.

#include <chrono>
#include <string>
#include <vector>

#include "core/result.h"

namespace tiltaim {

struct WebCertificate {
  std::string key_pem;          // PKCS#8 private key: secret, kept owner-only
  std::string certificate_pem;  // X.509, not secret
};

struct WebCertificateNames {
  std::string device_name;                  // the subject's common name
  std::string host_name;                    // a DNS subjectAltName when it is a valid host name
  std::vector<std::string> ipv4_addresses;  // IP subjectAltNames ("192.168.1.20")
};

Result<WebCertificate> make_web_certificate(const WebCertificateNames& names);

// The stored pair is usable: both parse, the key is the certificate's, and the certificate is
// valid for at least `margin` more (a certificate about to expire is made anew instead).
VoidResult check_web_certificate(const WebCertificate& certificate,
                                 std::chrono::seconds margin = std::chrono::hours(24 * 7));

// The SHA-256 of the certificate's DER form, 64 lowercase hexadecimal digits.
Result<std::string> web_certificate_fingerprint(const std::string& certificate_pem);

}  // namespace tiltaim
