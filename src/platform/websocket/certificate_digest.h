#pragma once
// The SHA-256 of an X.509 certificate's DER form as 64 lowercase hexadecimal digits, as browsers
// show a certificate's fingerprint; empty when it cannot be worked out.

#include <openssl/types.h>

#include <string>

namespace tiltaim {

std::string certificate_sha256_text(const X509* certificate);

}  // namespace tiltaim
