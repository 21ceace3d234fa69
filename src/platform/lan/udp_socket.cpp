#include "platform/lan/udp_socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/ipv4_text.h"

namespace tiltaim {

std::optional<in_addr> parse_ipv4(std::string_view text) {
  const auto bytes = parse_dotted_ipv4(text);
  if (!bytes) return std::nullopt;
  in_addr address{};
  std::memcpy(&address.s_addr, bytes->data(), bytes->size());  // network order: as written
  return address;
}

std::string ipv4_to_text(in_addr address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

UdpSocket::~UdpSocket() {
  close();
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void UdpSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

std::string errno_text(int error) {
  return std::strerror(error);
}

int new_udp_socket() {
  return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

bool set_flag(int fd, int option) {
  const int on = 1;
  return setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) == 0;
}

}  // namespace

Result<UdpSocket> UdpSocket::listener(std::uint16_t port) {
  const int fd = new_udp_socket();
  if (fd < 0) {
    return Error{"cannot open a UDP socket (" + errno_text(errno) + ")"};
  }
  UdpSocket socket(fd);
  if (!set_flag(fd, SO_REUSEADDR) || !set_flag(fd, SO_REUSEPORT)) {
    return Error{"cannot share UDP port " + std::to_string(port) + " (" + errno_text(errno) + ")"};
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    std::string why =
        "cannot listen on UDP port " + std::to_string(port) + " (" + errno_text(error) + ")";
    if (error == EADDRINUSE) {
      why +=
          ": another program holds the port without sharing it; close that program or choose "
          "another discovery port on both sides";
    } else if (error == EACCES) {
      why += ": ports below 1024 need privileges; choose a discovery port above 1023";
    }
    return Error{why};
  }
  return socket;
}

Result<UdpSocket> UdpSocket::broadcaster(in_addr source) {
  const int fd = new_udp_socket();
  if (fd < 0) {
    return Error{"cannot open a UDP socket (" + errno_text(errno) + ")"};
  }
  UdpSocket socket(fd);
  if (!set_flag(fd, SO_BROADCAST)) {
    return Error{"cannot enable broadcasts on a UDP socket (" + errno_text(errno) + ")"};
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr = source;
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Error{"cannot send from " + ipv4_to_text(source) + " (" + errno_text(errno) +
                 "); give an address of this host, or 0.0.0.0"};
  }
  return socket;
}

std::uint16_t UdpSocket::local_port() const {
  if (fd_ < 0) return 0;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

int UdpSocket::send_to(std::span<const std::uint8_t> datagram, in_addr address,
                       std::uint16_t port) const {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr = address;
  target.sin_port = htons(port);
  const ssize_t sent = ::sendto(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&target), sizeof target);
  if (sent < 0) return errno;
  return static_cast<std::size_t>(sent) == datagram.size() ? 0 : EMSGSIZE;
}

std::optional<UdpSocket::Received> UdpSocket::receive(std::span<std::uint8_t> buffer) const {
  if (fd_ < 0) return std::nullopt;
  Received received;
  socklen_t length = sizeof received.sender;
  // MSG_TRUNC makes recvfrom report the datagram's real length, so an oversized one is seen as
  // such instead of passing as a shorter, plausible one.
  const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&received.sender), &length);
  if (n < 0) return std::nullopt;
  received.length = static_cast<std::size_t>(n);
  received.cut = received.length > buffer.size();
  return received;
}

}  // namespace tiltaim
