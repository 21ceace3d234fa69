/*
 * Makes a self-signed TLS certificate with its key, and later judges or fingerprints a stored one.
 * Making runs in a fixed order: key, certificate fields, names, extensions, then the signature
 * over them all, and last the PEM text of both. Checking and fingerprinting start from that PEM
 * text and parse it again, so no OpenSSL object outlives a call. Failures come back as errors that
 * mostly carry OpenSSL's own reason, taken from its per-thread error queue.
 */
#include "platform/websocket/web_certificate.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <memory>

#include "platform/websocket/certificate_digest.h"

namespace tiltaim {
namespace {

// The free function is part of the type, so the deleter holds no state and each OpenSSL object is
// released on every return path.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;

// 825 days: the longest validity that the browsers' own rules allow a certificate whose
// exception a user once accepted to keep being taken without a new warning.
constexpr long kValidSeconds = 825L * 24 * 60 * 60;

// Takes the oldest queued error, usually the root cause, and empties the queue so that a later
// failure does not report this one's leftovers.
std::string openssl_reason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no reason given";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

Error failed(const std::string& what) {
  return Error{"cannot make the web page's TLS certificate (" + what + ": " + openssl_reason() +
               "); check that OpenSSL works on this machine"};
}

// The name goes into a comma-separated extension string, where a comma or colon would be read as
// syntax; only letters, digits, '-' and '.' pass.
bool valid_host_name(const std::string& name) {
  if (name.empty() || name.size() > 253) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  }
  return name.front() != '-' && name.front() != '.';
}

std::string pem_of(int (*write)(BIO*, const void*), const void* object) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get(), object) != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The data belongs to the BIO and has no terminating zero, so it is copied by size before the
  // BIO is freed.
  return std::string(data, static_cast<std::size_t>(size));
}

int write_key(BIO* bio, const void* key) {
  // The null cipher and passphrase mean the key is written unencrypted.
  return PEM_write_bio_PrivateKey(bio, static_cast<EVP_PKEY*>(const_cast<void*>(key)), nullptr,
                                  nullptr, 0, nullptr, nullptr);
}
int write_certificate(BIO* bio, const void* certificate) {
  return PEM_write_bio_X509(bio, static_cast<X509*>(const_cast<void*>(certificate)));
}

// The BIO reads straight from `pem` without copying it. A failed parse gives a null key and leaves
// the reason queued for the caller's openssl_reason().
Key read_key(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Certificate read_certificate(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool add_extension(X509* certificate, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject are the same certificate, since it signs itself.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
  // X509_add_ext stores a copy, so `extension` still frees its own; -1 appends it at the end.
  return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

}  // namespace

Result<WebCertificate> make_web_certificate(const WebCertificateNames& names) {
  Key key(EVP_EC_gen("P-256"));
  if (!key) return failed("a P-256 key");
  Certificate certificate(X509_new());
  if (!certificate) return failed("a certificate");
  X509_set_version(certificate.get(), 2);  // X.509 v3, for the extensions
  unsigned char serial_bytes[16];
  if (RAND_bytes(serial_bytes, sizeof serial_bytes) != 1) return failed("a serial number");
  // Clearing the top bit turns 0xC5 into 0x45, for example, and the serial then fits 16 bytes
  // without a leading zero byte.
  serial_bytes[0] &= 0x7F;  // a positive serial
  BIGNUM* serial = BN_bin2bn(serial_bytes, sizeof serial_bytes, nullptr);
  const bool serial_set =
      serial && BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate.get())) != nullptr;
  // Runs before the check so that both outcomes free the number; BN_free accepts null.
  BN_free(serial);
  if (!serial_set) return failed("a serial number");
  // A day back, so a phone whose clock runs a little behind still takes it.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 60 * 60);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidSeconds);
  X509_set_pubkey(certificate.get(), key.get());

  X509_NAME* subject = X509_get_subject_name(certificate.get());
  // A common name is at most 64 bytes; the device name is for people to recognise.
  const std::string common_name =
      (names.device_name.empty() ? std::string("tiltaim desktop") : names.device_name)
          .substr(0, 64);
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("tiltaim"), -1, -1, 0);
  if (X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                                 -1, 0) != 1)
    return failed("the certificate's name");
  // The name is copied here, so both entries must already be in the subject.
  X509_set_issuer_name(certificate.get(), subject);

  std::string alt_names = "DNS:localhost,IP:127.0.0.1";
  if (valid_host_name(names.host_name) && names.host_name != "localhost")
    alt_names += ",DNS:" + names.host_name;
  for (const std::string& address : names.ipv4_addresses) {
    if (address != "127.0.0.1") alt_names += ",IP:" + address;
  }
  if (!add_extension(certificate.get(), NID_subject_alt_name, alt_names) ||
      !add_extension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !add_extension(certificate.get(), NID_ext_key_usage, "serverAuth") ||
      !add_extension(certificate.get(), NID_key_usage, "critical,digitalSignature"))
    return failed("the certificate's extensions");
  // The signature covers every field set above, so anything changed after this would invalidate
  // it. X509_sign returns the signature's size, 0 on failure.
  if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) return failed("signing");

  WebCertificate made;
  made.key_pem = pem_of(write_key, key.get());
  made.certificate_pem = pem_of(write_certificate, certificate.get());
  if (made.key_pem.empty() || made.certificate_pem.empty()) return failed("writing PEM");
  return made;
}

VoidResult check_web_certificate(const WebCertificate& stored, std::chrono::seconds margin) {
  const Key key = read_key(stored.key_pem);
  if (!key) return Error{"its private key cannot be read (" + openssl_reason() + ")"};
  const Certificate certificate = read_certificate(stored.certificate_pem);
  if (!certificate) return Error{"the certificate cannot be read (" + openssl_reason() + ")"};
  if (X509_check_private_key(certificate.get(), key.get()) != 1) {
    // The mismatch has its own message, so OpenSSL's queued error is dropped before it can turn up
    // in a later one.
    ERR_clear_error();
    return Error{"the private key does not belong to the certificate"};
  }
  time_t soon = time(nullptr) + static_cast<time_t>(margin.count());
  // X509_cmp_time gives a negative result when the expiry is at or before `soon` and 0 when it
  // cannot read the time, so both are refused. With a margin of 7 days, a certificate with 6 days
  // left fails and one with 8 passes.
  if (X509_cmp_time(X509_get0_notAfter(certificate.get()), &soon) <= 0)
    return Error{"the certificate has expired or is about to"};
  return {};
}

Result<std::string> web_certificate_fingerprint(const std::string& certificate_pem) {
  const Certificate certificate = read_certificate(certificate_pem);
  if (!certificate) return Error{"the certificate cannot be read (" + openssl_reason() + ")"};
  std::string text = certificate_sha256_text(certificate.get());
  if (text.empty())
    return Error{"the certificate's fingerprint cannot be worked out (" + openssl_reason() + ")"};
  return text;
}

}  // namespace tiltaim
