#include "app/trust_commands.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/net/fingerprint.h"
#include "core/utf8_path.h"

namespace tiltaim {
namespace {

std::string kind_of(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory:
      return "a folder";
    case std::filesystem::file_type::fifo:
      return "a named pipe (FIFO)";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      return "a device";
    case std::filesystem::file_type::socket:
      return "a socket";
    default:
      return "something else";
  }
}

// The text of a --trust-file. Only a regular file (or a symbolic link to one) is opened: a
// folder opens as a stream that reads as empty, which would trust nothing without a word, and
// a FIFO would wait for a writer.
Result<std::string> read_trust_file(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string cannot = "cannot read --trust-file " + path + ": ";
  const fs::path file = path_from_utf8(path);
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    std::error_code unused;
    if (fs::is_symlink(fs::symlink_status(file, unused)))
      return Error{cannot + "it is a symbolic link to " + utf8_of(fs::read_symlink(file, unused)) +
                   ", which does not exist; mend the link or give the file itself"};
    return Error{cannot + "it does not exist; check the path"};
  }
  if (ec) return Error{cannot + ec.message() + "; check the path and its rights"};
  if (status.type() != fs::file_type::regular)
    return Error{cannot + "it is " + kind_of(status.type()) +
                 ", not a file; give a file with one \"FINGERPRINT [NAME]\" line per device"};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{cannot + "check its rights"};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{cannot + "reading it failed; check the disk"};
  return text.str();
}

// The stored entries `which` names: by name, by whole fingerprint, or by the first digits of one
// (at least 4 hexadecimal digits, spaces allowed, as short fingerprints are printed). "all" is
// left to TrustedDevices::forget.
std::vector<TrustedDevice> matches_for_forget(const TrustedDevices& trusted,
                                              const std::string& which) {
  std::vector<TrustedDevice> found;
  if (which == "all") return found;
  std::string digits;
  bool hexadecimal = true;
  for (const char c : which) {
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) hexadecimal = false;
    digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const bool prefix = hexadecimal && digits.size() >= 4;
  for (const TrustedDevice& d : trusted.entries()) {
    if (d.name == which || (prefix && d.fingerprint.starts_with(digits))) found.push_back(d);
  }
  return found;
}

}  // namespace

VoidResult trust_from_command_line(const Options& options, TrustedDevices& trusted) {
  std::vector<TrustedDevice> devices;
  for (const std::string& fingerprint : options.trust) devices.push_back({fingerprint, {}, {}});
  for (const std::string& path : options.trust_files) {
    const Result<std::string> text = read_trust_file(path);
    if (!text) return text.error();
    auto parsed = parse_trusted_devices(*text);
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
    const char* kind = desktop ? "trusted phones" : "paired desktops";
    // A name or the first digits of a fingerprint that several stored entries share would forget
    // them all: one of them was meant, so nothing is forgotten and they are listed to choose.
    const std::vector<TrustedDevice> matching = matches_for_forget(trusted, options.forget);
    if (matching.size() > 1) {
      std::fprintf(out,
                   "%zu %s match \"%s\"; nothing was forgotten. Give the fingerprint of the "
                   "one to forget (its first digits are enough):\n",
                   matching.size(), kind, options.forget.c_str());
      for (const TrustedDevice& d : matching)
        std::fprintf(out, "  %s  %s\n", short_fingerprint(d.fingerprint).c_str(), d.name.c_str());
      return 1;
    }
    const int removed =
        trusted.forget(matching.size() == 1 ? matching.front().fingerprint : options.forget);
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
