#pragma once
// LAN discovery over plain UDP broadcast (wire form in announcement_format.h).
// Supports: announcing to the limited broadcast address and every interface's directed
// broadcast (or to addresses given in the settings); listening on a port that several programs
// on one host share, each of them hearing every broadcast; ignoring other keys, other versions,
// its own announcements and damaged datagrams, each counted; a bounded table whose entries expire
// and which a flood cannot hold (core/announcement_table.h); the sender's identity fingerprint in
// the announcement; no threads, no blocking calls. Does not support: IPv6, multicast, routed
// networks (broadcasts stay on the local segment), authenticating senders (anyone on the LAN can
// announce anything, a copied fingerprint included; the handshake is what proves a desktop).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/discovery.h"
#include "core/log.h"
#include "platform/lan/udp_socket.h"

namespace tiltaim {

struct LanDiscoveryConfig {
  // UDP port that listeners bind and broadcasters send to; both roles must agree. Default 47777.
  std::uint16_t port = 47777;
  // Seconds of monotonic, unscaled time between two announcements (a paused game keeps
  // announcing). Default 1 s, so a phone hears a desktop within about 2 s of listening.
  double broadcast_interval_s = 1.0;
  // Where a broadcaster sends, as dotted IPv4. Empty (default): 255.255.255.255 plus the
  // directed broadcast of each up, non-loopback interface, looked up again for every
  // announcement so that a network joined later is used.
  std::vector<std::string> broadcast_addresses = {};
  // The address a broadcaster sends from, which listeners then show. Default "0.0.0.0": the
  // system picks the outgoing interface's address.
  std::string source_address = "0.0.0.0";
  // Largest data sent or accepted, in bytes. Default 512: a 256-unit UTF-16 name.
  std::size_t max_data_bytes = 512;
  // Senders kept in the table at once. Default 64; a new one beyond takes the place of the one
  // that matters least (core/announcement_table.h).
  std::size_t max_senders = 64;
  // A listener drops a sender this many broadcast intervals after its last announcement.
  // Default 4: three lost announcements in a row keep it listed; a desktop that went away is
  // gone from the list about 4 s later.
  double entry_lifetime_intervals = 4.0;
  // Datagrams read by one poll() at most, so a flood cannot stall a frame; the rest wait for the
  // next frame. Default 256.
  int max_datagrams_per_poll = 256;
  // This discovery's sender id, used to drop its own echoes. 0 (default): a random one.
  std::uint64_t sender_id = 0;
  // Monotonic time in seconds. Empty (default): std::chrono::steady_clock. Tests inject a clock.
  std::function<double()> clock_s = nullptr;
};

// What a discovery has seen since it was made; for tests and diagnostics.
struct LanDiscoveryCounters {
  std::uint64_t announcements_sent = 0;  // datagrams handed to the system, one per address
  std::uint64_t send_failures = 0;
  std::uint64_t datagrams_received = 0;
  std::uint64_t accepted = 0;  // went into the table (new sender or update)
  std::uint64_t replaced = 0;  // of those: a new sender in the place of another (table full)
  std::uint64_t expired = 0;   // entries dropped for not announcing again in time
  std::uint64_t own = 0;       // carried this discovery's sender id
  std::uint64_t wrong_key = 0;
  std::uint64_t wrong_version = 0;
  std::uint64_t truncated = 0;
  std::uint64_t oversized = 0;
  std::uint64_t table_full = 0;  // a new sender refused: the table held only paired desktops
};

class LanDiscovery final : public Discovery {
 public:
  explicit LanDiscovery(LanDiscoveryConfig config = {});
  ~LanDiscovery() override;
  LanDiscovery(const LanDiscovery&) = delete;
  LanDiscovery& operator=(const LanDiscovery&) = delete;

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

  const LanDiscoveryConfig& config() const { return config_; }
  std::uint64_t sender_id() const { return sender_id_; }
  const LanDiscoveryCounters& counters() const { return counters_; }
  // The port the socket is bound to while running (the listener's is the configured port), 0
  // while stopped.
  std::uint16_t local_port() const { return socket_.local_port(); }
  // The socket, for a frame-loop wait (a file descriptor; on Windows a SOCKET, as MessageWait
  // takes it); -1 while stopped.
  int wait_descriptor() const { return socket_.descriptor(); }
  // The datagram this side announces now, as broadcast (the web listener hands the same bytes to
  // a page, which cannot hear broadcasts); empty while the data is too long to announce.
  std::vector<std::uint8_t> announcement_datagram() const;

 private:
  VoidResult can_start(const char* operation) const;
  void receive_pending();
  void announce();
  void report_once(LogLevel level, const std::string& text);
  double now_s() const;

  LanDiscoveryConfig config_;
  std::uint64_t sender_id_ = 0;
  std::int32_t key_ = 0;
  std::vector<std::uint8_t> data_;
  std::string fingerprint_;
  std::vector<std::uint8_t> fingerprint_bytes_;  // as announced; empty: none
  PairingCheck pairing_check_;
  DiscoveryMode mode_ = DiscoveryMode::Stopped;
  std::unique_ptr<AnnouncementTable> table_;
  UdpSocket socket_;
  std::vector<std::uint8_t> receive_buffer_;
  double next_announcement_s_ = 0;
  // Send problems already logged since the start, so a host without a network says so once
  // instead of once per second.
  std::set<std::string> reported_;
  LanDiscoveryCounters counters_;
};

}  // namespace tiltaim
