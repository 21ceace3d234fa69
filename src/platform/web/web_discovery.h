#pragma once
// The page's discovery: a browser can neither send nor hear UDP broadcasts, so the page asks
// the desktop that served it for its current announcement (GET /announcement: the exact bytes
// of its LAN announcement datagram) about once a second and records it in the same table, with
// the page's host as the sender's address. The lobby, the guide and Connect then work as with
// broadcasts, and the desktop drops out of the list a few seconds after it stops answering.
// Does not: announce (a page is never a desktop), hear any other desktop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/discovery.h"

namespace tiltaim {

struct WebDiscoveryConfig {
  double fetch_interval_s = 1.0;
  // The table drops the desktop this many fetch intervals after its last answer.
  double entry_lifetime_intervals = 4.0;
  std::size_t max_data_bytes = 512;  // as the LAN discovery takes
};

class WebDiscovery final : public Discovery {
 public:
  explicit WebDiscovery(WebDiscoveryConfig config = {});
  ~WebDiscovery() override;

  void set_key(std::int32_t key) override { key_ = key; }
  std::int32_t key() const override { return key_; }
  void set_data(std::vector<std::uint8_t> data) override { data_ = std::move(data); }
  const std::vector<std::uint8_t>& data() const override { return data_; }
  VoidResult set_identity_fingerprint(std::string fingerprint) override;
  const std::string& identity_fingerprint() const override { return fingerprint_; }
  void set_pairing_check(PairingCheck check) override;

  VoidResult initialise() override;
  VoidResult start_as_broadcaster() override;
  VoidResult start_as_listener() override;
  void stop() override;
  DiscoveryMode mode() const override { return mode_; }
  Ref<const AnnouncementTable> table() const override { return table_.get(); }
  void poll() override;

 private:
  WebDiscoveryConfig config_;
  std::int32_t key_ = 0;
  std::vector<std::uint8_t> data_;
  std::string fingerprint_;
  PairingCheck pairing_check_;
  DiscoveryMode mode_ = DiscoveryMode::Stopped;
  std::unique_ptr<AnnouncementTable> table_;
  std::string host_;
  std::vector<std::uint8_t> buffer_;
  bool reported_bad_ = false;
};

}  // namespace tiltaim
