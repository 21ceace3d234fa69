#include "platform/web/local_storage_preferences.h"

#include <cstdlib>
#include <optional>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "platform/prefs/preference_file_format.h"
#include "platform/web/web_imports.h"

namespace tiltaim {

namespace {

std::optional<std::string> stored(const std::string& key) {
  char* value = tiltaim_storage_get(key.c_str());
  if (!value) return std::nullopt;
  std::string text(value);
  std::free(value);
  return text;
}

bool store(const std::string& key, const std::string& value) {
  return tiltaim_storage_set(key.c_str(), value.c_str()) != 0;
}

constexpr std::string_view kIdentityHeader = "# tiltaim identity key 1";
constexpr std::string_view kSecretField = "\nsecret ";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The native key file's text: the header, then one "secret HEX" line.
std::optional<SecretKey> parse_identity(const std::string& text) {
  const size_t at = text.find(kSecretField);
  if (text.rfind(kIdentityHeader, 0) != 0 || at == std::string::npos) return std::nullopt;
  const std::string hex = text.substr(at + kSecretField.size(), 2 * kKeyBytes);
  if (hex.size() != 2 * kKeyBytes) return std::nullopt;
  SecretKey key;
  for (size_t i = 0; i < kKeyBytes; ++i) {
    const int high = hex_value(hex[2 * i]), low = hex_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key.bytes()[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}

std::string format_identity(const SecretKey& secret) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(kIdentityHeader);
  text += "\n# This device's secret key: whoever has it can pose as this device.\n";
  text += kSecretField.substr(1);
  for (const std::uint8_t byte : secret.bytes()) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  text += '\n';
  return text;
}

}  // namespace

LocalStoragePreferences::LocalStoragePreferences(std::string storage_key, double save_interval_s)
    : key_(std::move(storage_key)), save_interval_s_(save_interval_s) {
  const std::optional<std::string> text = stored(key_);
  if (!text) return;
  Result<PreferenceTable> parsed = parse_preferences(*text);
  if (parsed) {
    table_ = std::move(*parsed);
    return;
  }
  store(key_ + ".corrupt", *text);
  log_error("the page's stored preferences are corrupt (" + parsed.error().message +
            "); they were kept as \"" + key_ +
            ".corrupt\" in this site's storage and defaults "
            "are used");
}

void LocalStoragePreferences::wrote(Changed changed) {
  if (changed == Changed::Yes) dirty_ = true;
}

void LocalStoragePreferences::poll() {
  if (dirty_ && monotonic_now_s() - last_save_s_ >= save_interval_s_) save();
}

void LocalStoragePreferences::flush() {
  if (dirty_) save();
}

void LocalStoragePreferences::save() {
  last_save_s_ = monotonic_now_s();
  if (store(key_, format_preferences(table_))) {
    dirty_ = false;
    reported_failure_ = false;
  } else if (!reported_failure_) {
    reported_failure_ = true;
    log_error(
        "the browser refused to store the preferences (private browsing, or its storage is "
        "full); they last until the page closes: allow this site to store data to keep them");
  }
}

Result<LoadedIdentity> load_or_create_stored_identity(const std::string& storage_key,
                                                      const Crypto& crypto) {
  const std::optional<std::string> text = stored(storage_key);
  if (!text) {
    LoadedIdentity made{crypto.generate_key_pair(), true};
    if (!store(storage_key, format_identity(made.keys.secret_key)))
      log_warning(
          "the browser refused to store this phone's identity: it is new each time the page "
          "opens and its pairings do not last; allow this site to store data");
    return made;
  }
  const std::optional<SecretKey> secret = parse_identity(*text);
  if (!secret)
    return Error{"this phone's stored identity (\"" + storage_key +
                 "\" in this site's storage) is damaged; clear this site's data in the browser "
                 "to make a new one (the desktops must then pair with this phone again)"};
  LoadedIdentity loaded;
  loaded.keys.secret_key = *secret;
  loaded.keys.public_key = crypto.public_key_of(loaded.keys.secret_key);
  return loaded;
}

}  // namespace tiltaim
