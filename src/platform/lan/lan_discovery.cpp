/*
 * Announces this host by UDP broadcast or collects the announcements of others, driven entirely by
 * poll() from the caller's loop. initialise() makes the table, one of the two starts opens the
 * socket and sets the mode, and poll() then acts by that mode. stop() drops both socket and table,
 * so another start needs initialise() again. Key, data, fingerprint and counters outlive a stop,
 * and the first three are read afresh for each datagram they concern.
 */
#include "platform/lan/lan_discovery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "platform/lan/announcement_format.h"
#include "platform/lan/ipv4_interfaces.h"

namespace tiltaim {

namespace {

// The largest UDP payload over IPv4 (65535 minus the IP and UDP headers).
constexpr std::size_t kMaxUdpPayload = 65507;

// Joins two draws into 64 bits and repeats while the result is 0, because 0 in the configuration
// means that no id was chosen.
std::uint64_t random_sender_id() {
  std::random_device device;
  std::uint64_t id = 0;
  while (id == 0) id = (std::uint64_t{device()} << 32) ^ device();
  return id;
}

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

LanDiscovery::LanDiscovery(LanDiscoveryConfig config) : config_(std::move(config)) {
  config_.max_data_bytes =
      std::min(config_.max_data_bytes, kMaxUdpPayload - kAnnouncementHeaderBytes);
  // With a limit of 0 or less a listener would never read its socket.
  if (config_.max_datagrams_per_poll < 1) config_.max_datagrams_per_poll = 1;
  sender_id_ = config_.sender_id != 0 ? config_.sender_id : random_sender_id();
  // One byte more than the largest valid datagram, so anything longer shows as cut.
  receive_buffer_.resize(kAnnouncementHeaderBytes + config_.max_data_bytes + 1);
}

LanDiscovery::~LanDiscovery() = default;

// The due time, the time given to the table and the expiry all come from here, so an injected
// clock moves them together.
double LanDiscovery::now_s() const {
  return clock_or_monotonic(config_.clock_s);
}

// The new state is stored before the error is returned, so a malformed text also removes the
// fingerprint set earlier. An empty text is the valid way to announce without one. The stored text
// is rebuilt from the bytes, which turns capitals into lowercase.
VoidResult LanDiscovery::set_identity_fingerprint(std::string fingerprint) {
  auto bytes = fingerprint_bytes(fingerprint);
  fingerprint_bytes_ = bytes ? std::move(*bytes) : std::vector<std::uint8_t>();
  fingerprint_ = fingerprint_bytes_.empty() ? std::string() : fingerprint_text(fingerprint_bytes_);
  // `bytes` still tells whether the text parsed: moving out the vector leaves the optional
  // engaged.
  if (!fingerprint.empty() && !bytes) {
    return Error{"discovery: \"" + fingerprint +
                 "\" is not a fingerprint (64 hexadecimal digits); announcing without one"};
  }
  return {};
}

// Kept here as well as handed to the present table, because initialise() builds a new table and
// passes the check on to it.
void LanDiscovery::set_pairing_check(PairingCheck check) {
  pairing_check_ = std::move(check);
  if (table_) table_->set_pairing_check(pairing_check_);
}

VoidResult LanDiscovery::initialise() {
  if (running()) {
    return Error{"discovery: initialise() while running; call stop() first"};
  }
  AnnouncementTableConfig table;
  table.capacity = config_.max_senders;
  // With the defaults, 4 intervals of 1 s make a lifetime of 4 s.
  table.lifetime_s = config_.entry_lifetime_intervals * config_.broadcast_interval_s;
  table.pairing_check = pairing_check_;
  // Half an interval: a desktop's own announcements, a little early or late, each count.
  table.count_interval_s = config_.broadcast_interval_s / 2;
  table_ = std::make_unique<AnnouncementTable>(std::move(table));
  return {};
}

// The check common to both starts; `operation` only names the caller in the message. An existing
// table is what shows that initialise() has run since the last stop().
VoidResult LanDiscovery::can_start(const char* operation) const {
  if (running()) {
    return Error{std::string("discovery: ") + operation + "() while running; call stop() first"};
  }
  if (!table_) {
    return Error{std::string("discovery: ") + operation +
                 "() before initialise(); call initialise() first"};
  }
  return {};
}

// All settings are checked before the socket is opened, and the mode changes only after that
// succeeds, so a failed start leaves the object stopped and ready for another try.
VoidResult LanDiscovery::start_as_broadcaster() {
  if (VoidResult ready = can_start("start_as_broadcaster"); !ready) return ready;
  // Written as a negated comparison so that NaN is refused too: `<= 0` would be false for it.
  // Infinity needs the second test.
  if (!(config_.broadcast_interval_s > 0) || !std::isfinite(config_.broadcast_interval_s)) {
    return Error{"discovery: the broadcast interval must be a positive number of seconds"};
  }
  for (const auto& address : config_.broadcast_addresses) {
    if (!parse_ipv4(address)) {
      return Error{"discovery: broadcast address \"" + address +
                   "\" is not a dotted IPv4 address; give one such as 192.168.1.255"};
    }
  }
  if (data_.size() > config_.max_data_bytes) {
    return Error{"discovery: the announcement data is " + std::to_string(data_.size()) +
                 " bytes, more than the " + std::to_string(config_.max_data_bytes) +
                 " allowed; use a shorter device name"};
  }
  const auto source = parse_ipv4(config_.source_address);
  if (!source) {
    return Error{"discovery: source address \"" + config_.source_address +
                 "\" is not a dotted IPv4 address; give 0.0.0.0 or an address of this host"};
  }
  Result<UdpSocket> opened = UdpSocket::broadcaster(*source);
  if (!opened) return opened.error().with_context("discovery: cannot announce: ");
  socket_ = std::move(*opened);
  // A new run may log again the problems that an earlier run already reported.
  reported_.clear();
  mode_ = DiscoveryMode::Broadcaster;
  next_announcement_s_ = now_s();  // the first announcement goes out with the next poll
  // %g prints 1 s as "1", where std::to_string would give "1.000000".
  char interval[32];
  std::snprintf(interval, sizeof interval, "%g", config_.broadcast_interval_s);
  log_info(std::string("discovery: announcing every ") + interval + " s on UDP port " +
           std::to_string(config_.port) + " to " +
           (config_.broadcast_addresses.empty() ? std::string("the default broadcast addresses")
                                                : join(config_.broadcast_addresses)));
  return {};
}

// The key is not fixed here: each datagram is compared with the current one, so set_key() works
// while listening.
VoidResult LanDiscovery::start_as_listener() {
  if (VoidResult ready = can_start("start_as_listener"); !ready) return ready;
  Result<UdpSocket> opened = UdpSocket::listener(config_.port);
  if (!opened) return opened.error().with_context("discovery: cannot listen for desktops: ");
  socket_ = std::move(*opened);
  mode_ = DiscoveryMode::Listener;
  log_info("discovery: listening on UDP port " + std::to_string(config_.port));
  return {};
}

// After this table() gives null, and anything still needed from the table has to be taken out
// before.
void LanDiscovery::stop() {
  socket_.close();
  table_.reset();
  mode_ = DiscoveryMode::Stopped;
}

// A listener reads before it expires, so that an announcement already waiting in the socket is
// recorded before old entries are dropped. The table is used without a check because can_start()
// demands one and stop() clears table and mode together. While stopped, this does nothing.
void LanDiscovery::poll() {
  if (mode_ == DiscoveryMode::Listener) {
    receive_pending();
    counters_.expired += table_->expire(now_s());
  }
  if (mode_ == DiscoveryMode::Broadcaster && now_s() >= next_announcement_s_) {
    announce();
    // A stalled frame does not bunch announcements up: after a late poll the next one is a
    // full interval away.
    next_announcement_s_ += config_.broadcast_interval_s;
    // With a 1 s interval and an announcement due at 10.0, a poll at 10.02 sets the next to 11.0,
    // so small delays do not add up. A poll at 13.5 finds 11.0 already past and sets 14.5.
    const double now = now_s();
    if (next_announcement_s_ <= now) next_announcement_s_ = now + config_.broadcast_interval_s;
  }
}

// One time is taken for the whole batch. Rejected datagrams count towards the limit as well, so a
// flood of foreign traffic is bounded like any other.
void LanDiscovery::receive_pending() {
  const double now = now_s();
  for (int i = 0; i < config_.max_datagrams_per_poll; ++i) {
    const auto received = socket_.receive(receive_buffer_);
    if (!received) return;
    ++counters_.datagrams_received;
    if (received->cut) {
      ++counters_.oversized;
      continue;
    }
    // The decoded data views receive_buffer_, which the next receive overwrites, so it is used up
    // within this pass of the loop.
    const std::span<const std::uint8_t> datagram(receive_buffer_.data(), received->length);
    const auto decoded = decode_announcement(datagram, key_, config_.max_data_bytes);
    // Inside the switch `continue` moves on to the next datagram, while `break` only leaves the
    // switch and lets a good one go on to the table.
    switch (decoded.error) {
      case AnnouncementError::None:
        break;
      case AnnouncementError::Truncated:
        ++counters_.truncated;
        continue;
      case AnnouncementError::Oversized:
        ++counters_.oversized;
        continue;
      case AnnouncementError::WrongKey:
        ++counters_.wrong_key;
        continue;
      case AnnouncementError::WrongVersion:
        ++counters_.wrong_version;
        continue;
    }
    // The id alone decides, so two discoveries configured with the same sender_id ignore each
    // other.
    if (decoded.announcement.sender_id == sender_id_) {
      ++counters_.own;
      continue;
    }
    const std::string address = ipv4_to_text(received->sender);
    const std::string fingerprint = fingerprint_text(decoded.announcement.identity_fingerprint);
    switch (table_->record(address, decoded.announcement.data, fingerprint, now)) {
      case AnnouncementTable::Record::Full:
        ++counters_.table_full;
        break;
      // A replacement counts twice, as replaced and as accepted; a refused sender counts only as
      // table_full.
      case AnnouncementTable::Record::Replaced:
        ++counters_.replaced;
        ++counters_.accepted;
        break;
      case AnnouncementTable::Record::Added:
      case AnnouncementTable::Record::Updated:
        ++counters_.accepted;
        break;
    }
  }
}

// Version stays at the struct's default and the encoder chooses the sub-version. The announcement
// only borrows data_ and fingerprint_bytes_, which is enough because the encoder copies them into
// the result.
std::vector<std::uint8_t> LanDiscovery::announcement_datagram() const {
  if (data_.size() > config_.max_data_bytes) return {};
  Announcement announcement;
  announcement.key = key_;
  announcement.sender_id = sender_id_;
  announcement.data = data_;
  announcement.identity_fingerprint = fingerprint_bytes_;
  return encode_announcement(announcement);
}

void LanDiscovery::announce() {
  // Checked again although the start did so, because set_data() can bring in longer data while
  // announcing. The round is skipped, and the next one tries again.
  if (data_.size() > config_.max_data_bytes) {
    ++counters_.send_failures;
    report_once(LogLevel::Warning, "discovery: not announcing: the data is " +
                                       std::to_string(data_.size()) + " bytes, more than the " +
                                       std::to_string(config_.max_data_bytes) +
                                       " allowed; use a shorter device name");
    return;
  }
  const auto datagram = announcement_datagram();
  const auto addresses = config_.broadcast_addresses.empty()
                             ? default_broadcast_addresses(ipv4_interfaces())
                             : config_.broadcast_addresses;
  std::vector<std::string> failures;
  for (const auto& text : addresses) {
    const auto address = parse_ipv4(text);
    if (!address) continue;  // configured ones were checked at start; system ones are dotted
    const int error = socket_.send_to(datagram, *address, config_.port);
    if (error == 0) {
      ++counters_.announcements_sent;
    } else {
      ++counters_.send_failures;
      // The text holds only the address and the error, so the same failure in the next round reads
      // the same and report_once() can hold it back.
      failures.push_back(text + ": " + socket_error_text(error));
    }
  }
  if (failures.empty()) return;
  // Some failures are normal: without a default route the limited broadcast 255.255.255.255
  // is unreachable while the directed ones still reach the LAN. Only a round in which nothing
  // went out means that phones cannot hear this desktop.
  if (failures.size() == addresses.size()) {
    report_once(LogLevel::Warning,
                "discovery: cannot announce to any address (" + join(failures) +
                    "); phones will not see this desktop until it is on a local network");
  } else {
    for (const auto& failure : failures) {
      report_once(LogLevel::Info, "discovery: cannot announce to " + failure);
    }
  }
}

// The text itself is the key, and the insertion succeeds only the first time. A message with a
// changed number, such as another data size, is therefore logged again; the level plays no part.
void LanDiscovery::report_once(LogLevel level, const std::string& text) {
  if (reported_.insert(text).second) log_line(level, text);
}

}  // namespace tiltaim
