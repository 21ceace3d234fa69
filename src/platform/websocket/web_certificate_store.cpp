/*
 * Keeps the web page's TLS key and certificate on disk between runs, so that a usable pair is
 * loaded again instead of being made anew. load_or_create_web_certificate reads both files and
 * either returns them or goes through create, which generates, saves and fingerprints a new pair.
 * An absent file or an unusable pair leads to a replacement. When both files exist but one cannot
 * be read, or others can read the key, the result is an error and the files stay as they are.
 */
#include "platform/websocket/web_certificate_store.h"

#include "platform/prefs/preference_file_io.h"

namespace tiltaim {

WebCertificatePaths web_certificate_paths_for(const std::filesystem::path& preferences_path) {
  std::filesystem::path base = preferences_path;
  // Drops only the last extension: "a.b.prefs" gives "a.b.tls.key", and a name without an
  // extension just gains the suffix.
  base.replace_extension();
  return {base.string() + ".tls.key", base.string() + ".tls.crt"};
}

namespace {

Error unreadable(const std::filesystem::path& path, const FileRead& read) {
  return Error{"cannot read the web page's TLS file " + path.string() + ": " + read.problem +
               "; it must be a regular file that this user can read, or be deleted so that a "
               "new certificate is made (phones' browsers then warn once more)"};
}

Result<LoadedWebCertificate> create(const WebCertificatePaths& paths,
                                    const WebCertificateNames& names, std::string why) {
  Result<WebCertificate> made = make_web_certificate(names);
  if (!made) return made.error();
  // The key first: a certificate without its key would be replaced on the next start anyway.
  if (const auto failure = write_preference_file(paths.key, made->key_pem, FileAccess::OwnerOnly))
    return Error{"cannot save the web page's TLS key: " + describe(*failure, paths.key) +
                 "; make the folder writable or choose another preference file (--prefs)"};
  if (const auto failure =
          write_preference_file(paths.certificate, made->certificate_pem, FileAccess::Default))
    return Error{
        "cannot save the web page's TLS certificate: " + describe(*failure, paths.certificate) +
        "; make the folder writable or choose another preference file (--prefs)"};
  Result<std::string> fingerprint = web_certificate_fingerprint(made->certificate_pem);
  if (!fingerprint) return fingerprint.error();
  return LoadedWebCertificate{std::move(*made), std::move(*fingerprint), true, std::move(why)};
}

}  // namespace

Result<LoadedWebCertificate> load_or_create_web_certificate(const WebCertificatePaths& paths,
                                                            const WebCertificateNames& names) {
  const FileRead key = read_preference_file(paths.key);
  const FileRead certificate = read_preference_file(paths.certificate);
  // Tested before the other failures: one absent file is enough to replace both, even when the
  // other exists but cannot be read.
  if (key.status == ReadStatus::Missing || certificate.status == ReadStatus::Missing)
    return create(paths, names, {});
  if (key.status != ReadStatus::Ok) return unreadable(paths.key, key);
  if (certificate.status != ReadStatus::Ok) return unreadable(paths.certificate, certificate);
  if (const std::optional<std::string> exposed = readable_by_others(paths.key))
    return Error{"the web page's TLS key " + paths.key.string() + " " + *exposed};
  WebCertificate stored{key.contents, certificate.contents};
  // The check's message travels along as why_created, which stays empty when a file was merely
  // missing.
  if (const VoidResult usable = check_web_certificate(stored); !usable)
    return create(paths, names, usable.error().message);
  Result<std::string> fingerprint = web_certificate_fingerprint(stored.certificate_pem);
  // A stored certificate that cannot be fingerprinted counts as damaged and is replaced; in create
  // the same failure is final, so there is no second attempt.
  if (!fingerprint) return create(paths, names, fingerprint.error().message);
  return LoadedWebCertificate{std::move(stored), std::move(*fingerprint), false, {}};
}

}  // namespace tiltaim
