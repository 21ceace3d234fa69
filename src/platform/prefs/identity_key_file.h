#pragma once
// This device's long-term identity: its X25519 key pair, kept in a file of its own beside the
// preference file (never in the preference store, which holds ordinary settings). The file
// holds the secret key only, readable by its owner alone:
//
//   # tiltaim identity key 1
//   # This device's secret key: whoever has it can pose as this device. Never share it.
//   secret 64 HEXADECIMAL DIGITS
//
// A missing file is a first run: a new key pair is made and saved (mode 0600; on Windows an
// access list of its own granting the user alone; crash-safe like the preferences). A symbolic link to the key file is followed. A file that exists but cannot
// be read, is damaged, or can be read by other users, and a link that leads nowhere, are errors
// that say what to do; they never give way to a new identity, which would silently undo every
// pairing.

#include <filesystem>

#include "core/crypto.h"
#include "core/result.h"

namespace tiltaim {

// The key file that goes with a preference file: the same folder and name, extension ".key"
// (desktop.prefs -> desktop.key).
std::filesystem::path identity_key_path_for(const std::filesystem::path& preferences_path);

struct LoadedIdentity {
  KeyPair keys;
  bool created = false;  // no file was there: this run made the identity
};

Result<LoadedIdentity> load_or_create_identity(const std::filesystem::path& path,
                                               const Crypto& crypto);

}  // namespace tiltaim
