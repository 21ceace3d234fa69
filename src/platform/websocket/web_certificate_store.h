#pragma once
// Where the web page's TLS certificate lives: two files beside the preference file, its
// private key readable by its owner alone (desktop.prefs -> desktop.tls.key, desktop.tls.crt).
// A missing pair is made on first run. A pair that is damaged, does not belong together or is
// about to expire is made anew: unlike the identity key, nothing depends on this certificate
// but the browsers' one-time warning, which a new one brings back once. A key file that others
// can read is an error that says how to fix it, as is one behind a link that leads nowhere.

#include <filesystem>

#include "core/result.h"
#include "platform/websocket/web_certificate.h"

namespace tiltaim {

struct WebCertificatePaths {
  std::filesystem::path key;
  std::filesystem::path certificate;
};

WebCertificatePaths web_certificate_paths_for(const std::filesystem::path& preferences_path);

struct LoadedWebCertificate {
  WebCertificate pair;
  std::string fingerprint;  // SHA-256 of the certificate, 64 hexadecimal digits
  bool created = false;
  std::string why_created;  // when an unusable stored pair was replaced: what was wrong
};

Result<LoadedWebCertificate> load_or_create_web_certificate(const WebCertificatePaths& paths,
                                                            const WebCertificateNames& names);

}  // namespace tiltaim
