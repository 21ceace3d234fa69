/*
 * Keeps trusted devices as lines of text in the preference store and answers whether a peer's
 * fingerprint is known. Each operation parses the stored text afresh through stored(), and a
 * change writes the whole list back through store(), which also moves the revision on. Devices
 * trusted for one run live only in memory and are joined to the stored ones in entries(), which
 * check() reads. The key last kept for each desktop address is a separate text under its own
 * preference key, handled by key_at() and remember_key_at() without touching the revision.
 */
#include "connection/trusted_devices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "core/net/fingerprint.h"
#include "core/preferences.h"
#include "core/shown_text.h"

namespace tiltaim {
namespace {

// The calendar of <chrono> rather than gmtime_r, which not every C library has.
std::string system_now_utc() {
  using namespace std::chrono;
  // Fractions of a second are dropped first, so that subtracting the start of the day leaves a
  // whole-second time of day.
  const sys_seconds now = floor<seconds>(system_clock::now());
  const sys_days day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{now - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

// The first word of `line` and the rest after the spaces that follow it.
std::pair<std::string_view, std::string_view> split_word(std::string_view line) {
  const auto end = line.find(' ');
  if (end == std::string_view::npos) return {line, {}};
  std::string_view rest = line.substr(end);
  // If only spaces follow the word, the search gives npos; the min turns that into the full
  // length, leaving an empty rest.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  return {line.substr(0, end), rest};
}

// The views point into `text`, so the caller must keep that string alive while using them. Blank
// lines are kept, but a final newline adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

constexpr std::string_view kKeysKey = "KnownDesktopKeys";

std::string hex_of(const PublicKey& key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : key) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

std::optional<PublicKey> key_of_hex(std::string_view text) {
  // A key is written as a fingerprint is: 64 hexadecimal digits.
  const auto digits = parse_fingerprint(text);
  if (!digits) return std::nullopt;
  // Handles only 0-9 and lowercase a-f, so it is applied to the digits parse_fingerprint returns,
  // not to the raw text. The pair "3a" becomes 3 * 16 + 10 = 58.
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  PublicKey key{};
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<std::uint8_t>(value((*digits)[2 * i]) * 16 + value((*digits)[2 * i + 1]));
  return key;
}

}  // namespace

TrustedDevices::TrustedDevices(Preferences& prefs, TrustedList list,
                               std::function<std::string()> now_utc)
    : prefs_(prefs), list_(list), now_utc_(now_utc ? std::move(now_utc) : system_now_utc) {}

std::string_view TrustedDevices::key() const {
  return list_ == TrustedList::Phones ? "TrustedPhones" : "KnownDesktops";
}

std::vector<TrustedDevice> TrustedDevices::stored() const {
  // The file is meant to be readable and so may be edited by hand: lines that do not hold a
  // fingerprint are skipped, names are cleaned again.
  std::vector<TrustedDevice> devices;
  const std::string text = prefs_.get_string(key(), "");
  for (const std::string_view line : lines_of(text)) {
    const auto [word, rest] = split_word(line);
    const auto fingerprint = parse_fingerprint(word);
    if (!fingerprint) continue;
    // The name comes last on the line, so it may itself contain spaces.
    const auto [paired, name] = split_word(rest);
    devices.push_back(
        {*fingerprint, paired == "-" ? std::string() : std::string(paired), shown_text(name)});
  }
  return devices;
}

void TrustedDevices::store(const std::vector<TrustedDevice>& devices) {
  std::string text;
  // An empty pairing time is written as "-"; otherwise the first word of the name would be read
  // back as the time.
  for (const TrustedDevice& d : devices)
    text += d.fingerprint + " " + (d.first_paired.empty() ? "-" : d.first_paired) + " " +
            shown_text(d.name) + "\n";
  prefs_.set_string(key(), text);
  ++revision_;
}

std::vector<TrustedDevice> TrustedDevices::entries() const {
  std::vector<TrustedDevice> all = stored();
  all.insert(all.end(), this_run_.begin(), this_run_.end());
  return all;
}

// `which` is also tried as a fingerprint, so that it is compared in the normalised form; names
// must match exactly, and every entry sharing the name goes. Nothing is written when nothing
// matched. A rewrite holds only what stored() could parse, so unreadable lines disappear with it.
int TrustedDevices::forget(std::string_view which) {
  std::vector<TrustedDevice> devices = stored();
  const auto normalised = parse_fingerprint(which);
  const auto before = devices.size();
  std::erase_if(devices, [&](const TrustedDevice& d) {
    return which == "all" || (normalised && d.fingerprint == *normalised) || d.name == which;
  });
  const int removed = static_cast<int>(before - devices.size());
  if (removed > 0) store(devices);
  return removed;
}

void TrustedDevices::trust_for_this_run(std::vector<TrustedDevice> devices) {
  for (TrustedDevice& d : devices) this_run_.push_back(std::move(d));
  ++revision_;
}

TrustVerdict TrustedDevices::check(std::string_view name, std::string_view fingerprint) const {
  // Fingerprints are searched through the whole list before any name is looked at. With two known
  // desktops both called "Office", the second would otherwise be reported as changed because of
  // the first one's name.
  const std::vector<TrustedDevice> all = entries();
  for (const TrustedDevice& d : all)
    if (d.fingerprint == fingerprint) return TrustVerdict::Trusted;
  // On the desktop's list a shared name means nothing, so a new phone with a familiar name is
  // simply unknown.
  if (list_ == TrustedList::Desktops && !name.empty())
    for (const TrustedDevice& d : all)
      if (d.name == name) return TrustVerdict::KeyChanged;
  return TrustVerdict::Unknown;
}

void TrustedDevices::remember(std::string_view name, std::string_view fingerprint) {
  std::vector<TrustedDevice> devices = stored();
  // A known device keeps its first pairing time and name. Only stored entries are looked at, so
  // one trusted for this run can still be written.
  for (const TrustedDevice& d : devices)
    if (d.fingerprint == fingerprint) return;
  devices.push_back({std::string(fingerprint), now_utc_(), shown_text(name)});
  store(devices);
}

std::optional<PublicKey> TrustedDevices::key_at(std::string_view host) const {
  if (list_ != TrustedList::Desktops) return std::nullopt;
  const std::string text = prefs_.get_string(kKeysKey, "");
  for (const std::string_view line : lines_of(text)) {
    const auto [word, rest] = split_word(line);
    // The first line for the host decides; if its key cannot be read, the answer is empty.
    if (word == host) return key_of_hex(rest);
  }
  return std::nullopt;
}

void TrustedDevices::remember_key_at(std::string_view host, const PublicKey& key) {
  // A space would end the host early when the line is split again, so key_at could never find it.
  if (list_ != TrustedList::Desktops || host.empty() || host.find(' ') != std::string_view::npos)
    return;
  const std::string line = std::string(host) + " " + hex_of(key);
  const std::string before = prefs_.get_string(kKeysKey, "");
  std::string text = line + "\n";
  // Counts the new line already placed at the front. With 32 other hosts stored, 31 are copied and
  // the last, the one updated longest ago, is dropped.
  std::size_t kept = 1;
  for (const std::string_view other : lines_of(before)) {
    // The host's old line is skipped before counting, so an update moves it to the front without
    // using a second place.
    if (other.empty() || split_word(other).first == host) continue;
    if (kept++ >= kMaxKeptKeys) break;
    text += std::string(other) + "\n";
  }
  // Seeing the same key again at the most recent host leaves the text identical, which saves a
  // write.
  if (text != before) prefs_.set_string(kKeysKey, text);
}

Result<std::vector<TrustedDevice>> parse_trusted_devices(std::string_view text) {
  std::vector<TrustedDevice> devices;
  int number = 0;
  for (std::string_view line : lines_of(text)) {
    // Blank and comment lines count too, so the number in an error matches what a text editor
    // shows.
    ++number;
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.empty() || line[0] == '#') continue;
    const auto [word, name] = split_word(line);
    const auto fingerprint = parse_fingerprint(word);
    if (!fingerprint)
      return Error{"line " + std::to_string(number) + ": \"" + std::string(word) +
                   "\" is not a fingerprint (64 hexadecimal digits, as --print-fingerprint "
                   "shows them)"};
    // The pairing time stays empty, as this format carries none.
    devices.push_back({*fingerprint, {}, shown_text(name)});
  }
  return devices;
}

std::string describe_device(std::string_view kind, std::string_view name,
                            std::string_view fingerprint) {
  return std::string(kind) + " \"" + std::string(name) + "\" (" + short_fingerprint(fingerprint) +
         ")";
}

}  // namespace tiltaim
