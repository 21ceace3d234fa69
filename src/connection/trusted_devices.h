#pragma once
// The trusted lists, kept in the preference store: on the desktop the phones that may drive it
// (text key "TrustedPhones"), on the phone the desktops it paired with ("KnownDesktops"). Each
// entry is one line "FINGERPRINT FIRST_PAIRED NAME". Read on every use, never cached, so an
// edit made through the store is seen at once.
//
// Besides the stored entries, devices may be trusted for one run only (the command line's
// --trust and --trust-file, in the form of an authorized-keys file: one "FINGERPRINT [NAME]"
// per line, '#' comments); they are checked like stored ones and never written.
//
// On the phone a desktop is "KeyChanged" when its key is not known but a known desktop has its
// name: a reinstalled desktop, or another device posing as it. The phone then sends nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/peer_trust.h"
#include "core/result.h"

namespace tiltaim {

class Preferences;

enum class TrustedList {
  Phones,    // the desktop's list
  Desktops,  // the phone's list
};

class TrustedDevices final : public PeerTrust {
 public:
  // NOTE: `prefs` must outlive this object. `now_utc` gives the time stamped on new entries
  // ("2024-05-01T09:30:00Z"); empty: the system clock.
  TrustedDevices(Preferences& prefs, TrustedList list,
                 std::function<std::string()> now_utc = nullptr);

  // The preference key of this list.
  std::string_view key() const;
  // Stored entries in the order they were paired, then the ones trusted for this run.
  std::vector<TrustedDevice> entries() const;
  // Removes stored entries whose fingerprint or name is `which` ("all": every one); returns how
  // many went. Entries trusted for this run stay.
  int forget(std::string_view which);
  void trust_for_this_run(std::vector<TrustedDevice> devices);

  TrustVerdict check(std::string_view name, std::string_view fingerprint) const override;
  void remember(std::string_view name, std::string_view fingerprint) override;
  // Phone: kept under "KnownDesktopKeys", one "HOST KEY" line per address (the key as 64
  // hexadecimal digits), the latest first, at most kMaxKeptKeys.
  std::optional<PublicKey> key_at(std::string_view host) const override;
  void remember_key_at(std::string_view host, const PublicKey& key) override;
  static constexpr std::size_t kMaxKeptKeys = 32;

  // Changes whenever an entry is added or removed through this object.
  std::uint64_t revision() const { return revision_; }

 private:
  std::vector<TrustedDevice> stored() const;
  void store(const std::vector<TrustedDevice>& devices);

  Preferences& prefs_;
  TrustedList list_;
  std::function<std::string()> now_utc_;
  std::vector<TrustedDevice> this_run_;
  std::uint64_t revision_ = 0;
};

// The devices of an authorized-keys style text: one "FINGERPRINT [NAME]" per line, blank lines
// and '#' comments skipped. Fails on the first bad line, naming it ("line 3: ...").
Result<std::vector<TrustedDevice>> parse_trusted_devices(std::string_view text);

// "Phone" or "Desktop" with the entry's name and short fingerprint, for the log and prompts.
std::string describe_device(std::string_view kind, std::string_view name,
                            std::string_view fingerprint);

}  // namespace tiltaim
