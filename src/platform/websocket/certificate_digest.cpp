/*
 * Hashes a certificate through OpenSSL and spells the digest out as text, with an empty string
 * standing for both a null certificate and a failed hash.
 */
#include "platform/websocket/certificate_digest.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace tiltaim {

std::string certificate_sha256_text(const X509* certificate) {
  if (!certificate) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x3A gives '3', then 'a'.
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 0x0F];
  }
  return text;
}

}  // namespace tiltaim
