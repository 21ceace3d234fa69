/*
 * Loads a device's secret key from a small text file, or makes and saves a new key pair when that
 * file is missing. The read status decides the path: only a missing file leads to key generation,
 * a bad status becomes an error that tells the user what to do, and readable text goes through a
 * strict parser. The public key is never stored but derived from the secret on each load. Writer
 * and parser share the header and field constants, so the two must change together.
 */
#include "platform/prefs/identity_key_file.h"

#include <cctype>
#include <optional>
#include <sstream>
#include <string>

#include "platform/prefs/preference_file_io.h"

namespace tiltaim {
namespace {

constexpr std::string_view kHeader = "# tiltaim identity key 1";
// The trailing space belongs to the prefix, so the digits start at index 7 of the line.
constexpr std::string_view kSecretField = "secret ";

// Takes either letter case and gives -1 for anything else. The cast to unsigned char is needed
// because tolower is undefined for negative char values.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// The secret key of a file's text, or why there is none.
Result<SecretKey> parse_identity(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  // A file saved on Windows ends its lines with "\r\n".
  const auto next_line = [&] {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  if (!next_line() || line != kHeader)
    return Error{"its first line is not \"" + std::string(kHeader) + "\""};
  std::optional<SecretKey> secret;
  while (next_line()) {
    // Also skips the notice that format_identity writes below the header.
    if (line.empty() || line[0] == '#') continue;
    // rfind from position 0 is a prefix test. A second secret line is refused, so neither one
    // silently wins.
    if (line.rfind(kSecretField, 0) != 0 || secret)
      return Error{"it holds a line other than one \"secret\" line"};
    const std::string hex = line.substr(kSecretField.size());
    // Checked before the loop so that hex[2 * i + 1] stays in range; a trailing blank fails here
    // too.
    if (hex.size() != 2 * kKeyBytes) return Error{"its secret is not 64 hexadecimal digits"};
    SecretKey key;
    for (std::size_t i = 0; i < kKeyBytes; ++i) {
      const int high = hex_value(hex[2 * i]), low = hex_value(hex[2 * i + 1]);
      if (high < 0 || low < 0) return Error{"its secret is not 64 hexadecimal digits"};
      // The high digit comes first: "a3" gives 10 * 16 + 3 = 163.
      key.bytes()[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    secret = key;
  }
  if (!secret) return Error{"it holds no \"secret\" line"};
  return *secret;
}

std::string format_identity(const SecretKey& secret) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(kHeader);
  text +=
      "\n# This device's secret key: whoever has it can pose as this device. Never share "
      "it.\n";
  text += kSecretField;
  for (const std::uint8_t byte : secret.bytes()) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  text += '\n';
  return text;
}

std::string what_to_do(const std::filesystem::path& path) {
  return "; restore " + path.string() +
         " from a backup, or delete it to give this device a new identity (every phone or "
         "desktop it was paired with must then pair with it again)";
}

}  // namespace

std::filesystem::path identity_key_path_for(const std::filesystem::path& preferences_path) {
  std::filesystem::path key = preferences_path;
  key.replace_extension(".key");
  // A preference file already named desktop.key would share its path with the key, so its key goes
  // to desktop.key.key.
  if (key == preferences_path) key += ".key";
  return key;
}

Result<LoadedIdentity> load_or_create_identity(const std::filesystem::path& path,
                                               const Crypto& crypto) {
  const FileRead read = read_preference_file(path);
  if (read.status == ReadStatus::Missing) {
    LoadedIdentity made{crypto.generate_key_pair(), true};
    std::string text = format_identity(made.keys.secret_key);
    const auto failure = write_preference_file(path, text, FileAccess::OwnerOnly);
    wipe_bytes({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
    // A pair that was not saved is not returned: the next run would make a different one, and
    // pairings made with this one would be lost.
    if (failure)
      return Error{"cannot save this device's new identity key: " + describe(*failure, path) +
                   "; make the folder writable or choose another preference file (--prefs)"};
    return made;
  }
  if (read.status == ReadStatus::BrokenLink)
    return Error{"cannot read this device's identity key " + path.string() + ": " + read.problem +
                 "; mount or restore the file it leads to (it holds this device's identity), "
                 "or remove the link to give this device a new identity (every phone or desktop "
                 "it was paired with must then pair with it again)"};
  if (read.status != ReadStatus::Ok)
    return Error{"cannot read this device's identity key " + path.string() + ": " + read.problem +
                 "; it must be a regular file that this user can read (and others cannot)" +
                 what_to_do(path)};
  // A key that others can read is refused even when it is well formed, before its text is parsed.
  if (const std::optional<std::string> exposed = readable_by_others(path))
    return Error{"this device's identity key " + path.string() + " " + *exposed};
  std::string text = read.contents;
  Result<SecretKey> secret = parse_identity(text);
  wipe_bytes({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
  if (!secret)
    return Error{"this device's identity key " + path.string() + " is damaged (" +
                 secret.error().message + ")" + what_to_do(path)};
  LoadedIdentity loaded;
  loaded.keys.secret_key = *secret;
  // Deriving the public half means the pair cannot disagree with the file.
  loaded.keys.public_key = crypto.public_key_of(loaded.keys.secret_key);
  return loaded;
}

}  // namespace tiltaim
