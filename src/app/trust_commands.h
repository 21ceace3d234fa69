#pragma once
// The command line's pairing options: --trust and --trust-file add devices trusted for this
// run only; --print-fingerprint, --list-trusted and --forget print or change the trusted list
// (desktop: phones; phone: paired desktops) and end the program.

#include <cstdio>
#include <optional>

#include "app/command_line.h"
#include "connection/trusted_devices.h"
#include "core/crypto.h"
#include "core/result.h"

namespace tiltaim {

// Trusts the fingerprints of --trust and the devices of each --trust-file for this run. Fails
// naming the file and line that cannot be read.
VoidResult trust_from_command_line(const Options& options, TrustedDevices& trusted);

// Runs the command the options ask for, printing to `out`; its exit code, or nothing when the
// options ask for none (the program then runs).
std::optional<int> run_trust_command(const Options& options, const Crypto& crypto,
                                     const PublicKey& identity, TrustedDevices& trusted,
                                     std::FILE* out);

}  // namespace tiltaim
