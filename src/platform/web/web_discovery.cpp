/*
 * Turns the serving desktop's fetched announcement into an entry of a discovery table.
 * initialise() builds the table, start_as_listener() starts the page's fetching, and poll() takes
 * a new answer, decodes it and records it under the page's host. The order matters: listening
 * needs a table, and stop() drops it, so a restart goes through initialise() again.
 */
#include "platform/web/web_discovery.h"

#include <cstdlib>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "platform/lan/announcement_format.h"
#include "platform/web/web_imports.h"

namespace tiltaim {

WebDiscovery::WebDiscovery(WebDiscoveryConfig config) : config_(config) {
  char* host = tiltaim_page_host();
  host_ = host ? host : "";
  std::free(host);
  // One byte more than header, largest data and fingerprint together, so an announcement a single
  // byte too long still arrives whole instead of cut to a permitted length.
  buffer_.resize(kAnnouncementHeaderBytes + config_.max_data_bytes + kAnnouncementFingerprintBytes +
                 1);
}

WebDiscovery::~WebDiscovery() {
  stop();
}

VoidResult WebDiscovery::set_identity_fingerprint(std::string fingerprint) {
  if (!fingerprint_bytes(fingerprint))
    return Error{"discovery: the identity fingerprint must be 64 hexadecimal digits"};
  fingerprint_ = std::move(fingerprint);
  return {};
}

void WebDiscovery::set_pairing_check(PairingCheck check) {
  pairing_check_ = std::move(check);
  if (table_) table_->set_pairing_check(pairing_check_);
}

VoidResult WebDiscovery::initialise() {
  if (running()) return Error{"discovery: initialise() while running; call stop() first"};
  AnnouncementTableConfig table;
  // With the defaults an entry lives 4.0 * 1.0 = 4 s after an answer, so one missed fetch does not
  // drop the desktop.
  table.lifetime_s = config_.entry_lifetime_intervals * config_.fetch_interval_s;
  table.pairing_check = pairing_check_;
  table.count_interval_s = config_.fetch_interval_s / 2;
  table_ = std::make_unique<AnnouncementTable>(std::move(table));
  return {};
}

VoidResult WebDiscovery::start_as_broadcaster() {
  return Error{"discovery: a web page cannot announce a desktop; run the desktop natively"};
}

VoidResult WebDiscovery::start_as_listener() {
  if (running()) return Error{"discovery: start_as_listener() while running; call stop() first"};
  if (!table_) return Error{"discovery: start_as_listener() before initialise()"};
  tiltaim_announcement_start(static_cast<int>(config_.fetch_interval_s * 1000));
  mode_ = DiscoveryMode::Listener;
  log_info("discovery: asking " + host_ + " for its announcement");
  return {};
}

void WebDiscovery::stop() {
  if (mode_ == DiscoveryMode::Listener) tiltaim_announcement_stop();
  table_.reset();
  mode_ = DiscoveryMode::Stopped;
}

void WebDiscovery::poll() {
  if (mode_ != DiscoveryMode::Listener) return;
  const double now = monotonic_now_s();
  const int length = tiltaim_announcement_take(buffer_.data(), static_cast<int>(buffer_.size()));
  if (length >= 0) {
    const std::span<const std::uint8_t> datagram(
        buffer_.data(), std::min(static_cast<size_t>(length), buffer_.size()));
    // The length is the full one even when the bytes did not fit, so a value above the buffer's
    // size means a cut copy, which is not decoded.
    const DecodedAnnouncement decoded =
        static_cast<size_t>(length) > buffer_.size()
            ? DecodedAnnouncement{AnnouncementError::Oversized, {}}
            : decode_announcement(datagram, key_, config_.max_data_bytes);
    if (decoded.error == AnnouncementError::None) {
      table_->record(host_, decoded.announcement.data,
                     fingerprint_text(decoded.announcement.identity_fingerprint), now);
    } else if (!reported_bad_) {
      reported_bad_ = true;
      log_warning("discovery: the desktop's announcement was not taken (" +
                  std::string(to_string(decoded.error)) +
                  "); the page and the desktop may be of different versions: reload the page");
    }
  }
  // Runs with or without a new answer, since a silent desktop brings nothing else that would
  // remove its entry.
  table_->expire(now);
}

}  // namespace tiltaim
