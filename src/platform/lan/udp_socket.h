#pragma once
// A non-blocking IPv4 UDP socket that closes itself, with the two set-ups discovery needs:
// udp_socket.cpp on POSIX, udp_socket_windows.cpp on Winsock.
// Supports: a listener on 0.0.0.0:port shared with other listeners, every one of them hearing
// each broadcast (SO_REUSEADDR and SO_REUSEPORT on POSIX; SO_REUSEADDR on Windows, where it
// alone does both); a sender with SO_BROADCAST from an ephemeral port. Does not support: IPv6,
// multicast; on Windows, the full length of a datagram too long for the buffer (Winsock drops
// its rest without telling its length).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.h"
#include "platform/lan/ipv4_address.h"

namespace tiltaim {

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
  static Result<UdpSocket> broadcaster(const Ipv4Address& source);

  bool is_open() const { return handle_ != -1; }
  void close();

  // The socket for a frame-loop wait: its file descriptor, on Windows its SOCKET (as
  // MessageWait takes it); -1 when closed.
  int descriptor() const { return static_cast<int>(handle_); }

  // The bound port (host order), 0 when closed.
  std::uint16_t local_port() const;

  // 0 on success, else the failed send's error (errno; WSAGetLastError() on Windows), which
  // socket_error_text() words. Never blocks.
  int send_to(std::span<const std::uint8_t> datagram, const Ipv4Address& address,
              std::uint16_t port) const;

  struct Received {
    // The datagram's full length, even when it did not fit (on Windows: the buffer's length).
    std::size_t length = 0;
    bool cut = false;  // longer than the buffer; only its start was kept
    Ipv4Address sender{};
    std::uint16_t sender_port = 0;  // host order
  };
  // One pending datagram into `buffer`, or nullopt when none is pending (or on a read error,
  // which for UDP only concerns that datagram).
  std::optional<Received> receive(std::span<std::uint8_t> buffer) const;

 private:
  explicit UdpSocket(std::intptr_t handle) : handle_(handle) {}
  // A file descriptor, or a SOCKET, whose INVALID_SOCKET reads as -1 here too.
  std::intptr_t handle_ = -1;
};

// The system's words for an error that send_to() returned.
std::string socket_error_text(int error);

}  // namespace tiltaim
