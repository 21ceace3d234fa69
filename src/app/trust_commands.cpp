#include "app/trust_commands.h"

#include <fstream>
#include <sstream>

#include "core/net/fingerprint.h"

namespace tiltaim {

VoidResult trust_from_command_line(const Options& options, TrustedDevices& trusted) {
  std::vector<TrustedDevice> devices;
  for (const std::string& fingerprint : options.trust) devices.push_back({fingerprint, {}, {}});
  for (const std::string& path : options.trust_files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{"cannot read --trust-file " + path + ": check the path and its rights"};
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = parse_trusted_devices(text.str());
    if (!parsed) return parsed.error().with_context("--trust-file " + path + ": ");
    devices.insert(devices.end(), parsed->begin(), parsed->end());
  }
  trusted.trust_for_this_run(std::move(devices));
  return {};
}

std::optional<int> run_trust_command(const Options& options, const Crypto& crypto,
                                     const PublicKey& identity, TrustedDevices& trusted,
                                     std::FILE* out) {
  const bool desktop = options.role == BuildRole::Desktop;
  if (options.print_fingerprint) {
    std::fprintf(out, "%s\n", fingerprint_of(crypto, identity).c_str());
    return 0;
  }
  if (options.list_trusted) {
    const auto entries = trusted.entries();
    std::fprintf(out, "%s (%zu):\n", desktop ? "trusted phones" : "paired desktops",
                 entries.size());
    for (const TrustedDevice& d : entries)
      std::fprintf(out, "  %s  %-20s  %s\n", d.fingerprint.c_str(),
                   d.first_paired.empty() ? "(for this run)" : d.first_paired.c_str(),
                   d.name.c_str());
    return 0;
  }
  if (!options.forget.empty()) {
    const int removed = trusted.forget(options.forget);
    if (removed == 0) {
      std::fprintf(out,
                   "no %s is called or has the fingerprint \"%s\"; --list-trusted shows them\n",
                   desktop ? "trusted phone" : "paired desktop", options.forget.c_str());
      return 1;
    }
    std::fprintf(
        out, "forgot %d %s\n", removed,
        desktop ? (removed == 1 ? "phone" : "phones") : (removed == 1 ? "desktop" : "desktops"));
    return 0;
  }
  return std::nullopt;
}

}  // namespace tiltaim
