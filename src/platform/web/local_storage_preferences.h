#pragma once
// The page's preferences, in the browser's localStorage under one key per role, in the text form
// of the native preference file (platform/prefs/preference_file_format.h), with the same keys.
// Supports: saves coalesced like the file backend's (poll() saves at most every save_interval_s,
// flush() at once); contents that do not parse (kept aside under "<key>.corrupt", one error
// line, defaults); a browser that refuses to store (private mode, storage full: one error line,
// values kept for the session, retried).
// Does not: notice another tab's changes (the last save wins).
//
// The identity key lives beside it under "<key>.identity", as the native key file's text: any
// script of the desktop's origin can read it, and so can anyone who uses this browser profile.

#include <string>

#include "core/crypto.h"
#include "core/result.h"
#include "platform/prefs/identity_key_file.h"
#include "platform/prefs/table_preferences.h"

namespace tiltaim {

class LocalStoragePreferences final : public TablePreferences {
 public:
  explicit LocalStoragePreferences(std::string storage_key, double save_interval_s = 0.25);
  void flush() override;
  // Saves what changed, when the save interval has passed; call once per frame.
  void poll();

 private:
  void wrote(Changed changed) override;
  void save();

  std::string key_;
  double save_interval_s_;
  double last_save_s_ = -1e9;
  bool dirty_ = false;
  bool reported_failure_ = false;
};

// The identity stored under `storage_key` (a missing one is a first run: a new key pair is made
// and stored). A stored value that does not read as a key is an error that says what to do; it
// never gives way to a new identity, which would silently undo every pairing.
Result<LoadedIdentity> load_or_create_stored_identity(const std::string& storage_key,
                                                      const Crypto& crypto);

}  // namespace tiltaim
