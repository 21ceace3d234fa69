#pragma once
// Sends one datagram to the loopback broadcast address 127.255.255.255 from any 127.x.y.z
// address, as a desktop (or a program forging one) would on a LAN. Every address of 127/8 is
// this host's own on Linux, so a test can stand for many senders.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tiltaim::test {

inline constexpr const char* kLoopbackBroadcast = "127.255.255.255";

inline void send_from(const std::string& from, std::uint16_t port,
                      const std::vector<std::uint8_t>& datagram) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &source.sin_addr);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source), 0) << from;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  inet_pton(AF_INET, kLoopbackBroadcast, &target.sin_addr);
  EXPECT_EQ(sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&target),
                   sizeof target),
            static_cast<ssize_t>(datagram.size()));
  close(fd);
}

}  // namespace tiltaim::test
