#pragma once
// A non-blocking IPv4 UDP socket that closes itself, with the two set-ups discovery needs.
// Supports: a listener on 0.0.0.0:port shared with other listeners (SO_REUSEADDR and
// SO_REUSEPORT, so every listener on the host hears each broadcast); a sender with SO_BROADCAST
// from an ephemeral port. Does not support: IPv6, multicast.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tiltaim {

// Dotted IPv4 text to an address (network order inside); nullopt for anything else, host names
// included.
std::optional<in_addr> parse_ipv4(std::string_view text);
std::string ipv4_to_text(in_addr address);

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // A failure says what went wrong and what to do, for one log line.
  static Result<UdpSocket> listener(std::uint16_t port);
  static Result<UdpSocket> broadcaster(in_addr source);

  bool is_open() const { return fd_ >= 0; }
  void close();

  // The bound port (host order), 0 when closed.
  std::uint16_t local_port() const;

  // 0 on success, else the errno of the failed send. Never blocks.
  int send_to(std::span<const std::uint8_t> datagram, in_addr address, std::uint16_t port) const;

  struct Received {
    std::size_t length = 0;  // the datagram's full length, even when it did not fit
    bool cut = false;        // longer than the buffer; only its start was kept
    sockaddr_in sender{};
  };
  // One pending datagram into `buffer`, or nullopt when none is pending (or on a read error,
  // which for UDP only concerns that datagram).
  std::optional<Received> receive(std::span<std::uint8_t> buffer) const;

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace tiltaim
