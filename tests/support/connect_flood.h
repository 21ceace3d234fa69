#pragma once
// A raw ENet connect flood, written from the ENet 1.3 protocol rather than with ENet: UDP
// datagrams that each hold one connect command (a fresh connect id each), sent from many source
// addresses, that never acknowledge the answer. What a desktop meets when something on the LAN
// asks for connections it never completes.
//
// The datagram (big-endian fields): u16 peer id 0xFFF with the sent-time flag (0x8FFF), u16
// sent time, then the 48-byte connect command: command 0x82 (connect, acknowledge flag),
// channel 0xFF, u16 reliable sequence 1, u16 outgoing peer id, u8 incoming and u8 outgoing
// session ids, u32 mtu, u32 window size, u32 channel count, u32 incoming and u32 outgoing
// bandwidth, u32 throttle interval, acceleration and deceleration, u32 connect id, u32 data.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tiltaim::test {

inline std::array<std::uint8_t, 52> enet_connect_datagram(std::uint32_t connect_id,
                                                          std::uint16_t sent_time = 0) {
  std::array<std::uint8_t, 52> d{};
  std::size_t at = 0;
  auto u8 = [&](std::uint32_t v) { d[at++] = static_cast<std::uint8_t>(v); };
  auto u16 = [&](std::uint32_t v) { u8(v >> 8), u8(v); };
  auto u32 = [&](std::uint32_t v) { u16(v >> 16), u16(v); };
  u16(0x8FFF);
  u16(sent_time);
  u8(0x82);
  u8(0xFF);
  u16(1);
  u16(0);
  u8(0xFF);
  u8(0xFF);
  u32(1392);
  u32(32768);
  u32(1);
  u32(0);
  u32(0);
  u32(5000);
  u32(2);
  u32(2);
  u32(connect_id);
  u32(0);
  return d;
}

// A datagram for the existing peer `peer_id` holding one ping: not a connect, so ENet looks it
// up in its table (and, for a peer it does not hold from that address, drops it).
inline std::array<std::uint8_t, 8> enet_datagram_to_peer(std::uint16_t peer_id) {
  return {static_cast<std::uint8_t>(0x80 | (peer_id >> 8)),
          static_cast<std::uint8_t>(peer_id),
          0,
          0,
          0x85,
          0xFF,
          0,
          1};
}

// UDP sockets bound to `addresses` (IPv4 text, all local), sending connects round-robin.
class ConnectFlood {
 public:
  ConnectFlood(const std::vector<std::string>& addresses, std::uint16_t port) {
    target_.sin_family = AF_INET;
    target_.sin_port = htons(port);
    target_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const std::string& address : addresses) {
      const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in source{};
      source.sin_family = AF_INET;
      inet_pton(AF_INET, address.c_str(), &source.sin_addr);
      if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        if (fd >= 0) close(fd);
        continue;
      }
      sockets_.push_back(fd);
    }
  }
  ~ConnectFlood() {
    for (const int fd : sockets_) close(fd);
  }
  ConnectFlood(const ConnectFlood&) = delete;
  ConnectFlood& operator=(const ConnectFlood&) = delete;

  // False when some address could not be bound.
  bool ready(std::size_t addresses) const { return sockets_.size() == addresses; }

  // Sends `count` connects, each from the next address.
  void send(int count) {
    for (int i = 0; i < count && !sockets_.empty(); ++i) {
      const auto datagram = enet_connect_datagram(next_id_ * 2654435761u, next_id_);
      ++next_id_;
      (void)sendto(sockets_[next_socket_], datagram.data(), datagram.size(), 0,
                   reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
      next_socket_ = (next_socket_ + 1) % sockets_.size();
      ++sent_;
    }
  }
  // Sends `datagram` as it is, from the next address.
  template <class Bytes>
  void send_raw(const Bytes& datagram) {
    if (sockets_.empty()) return;
    (void)sendto(sockets_[next_socket_], datagram.data(), datagram.size(), 0,
                 reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
    next_socket_ = (next_socket_ + 1) % sockets_.size();
  }
  std::uint64_t sent() const { return sent_; }

 private:
  sockaddr_in target_{};
  std::vector<int> sockets_;
  std::size_t next_socket_ = 0;
  std::uint32_t next_id_ = 1;
  std::uint64_t sent_ = 0;
};

// "127.0.2.1" ... "127.0.2.N".
inline std::vector<std::string> flood_addresses(int count, const std::string& prefix = "127.0.2.") {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

}  // namespace tiltaim::test
