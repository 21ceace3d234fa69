/*
 * Wraps a POSIX IPv4 datagram socket whose descriptor belongs to exactly one UdpSocket at a time.
 * The two factories open a descriptor, hand it to a UdpSocket at once, then set options and bind,
 * so a failure on the way closes it again. Sending and receiving return immediately and keep no
 * state between calls. Addresses are copied byte for byte in network order, while ports are
 * converted to and from host order at the system calls.
 */
#include "platform/lan/udp_socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tiltaim {

namespace {

in_addr to_in_addr(const Ipv4Address& address) {
  in_addr in{};
  std::memcpy(&in.s_addr, address.data(), address.size());  // network order: as written
  return in;
}

}  // namespace

std::string socket_error_text(int error) {
  return std::strerror(error);
}

UdpSocket::~UdpSocket() {
  close();
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    // Releases the descriptor held so far, which would otherwise leak when overwritten. The
    // self-assignment test above keeps this from closing the very handle that is to be kept.
    close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

void UdpSocket::close() {
  // Resetting the handle to -1 makes a second close() do nothing. That matters because the kernel
  // reuses descriptor numbers: closing an old number again could shut an unrelated file or socket.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

namespace {

std::string errno_text(int error) {
  return std::strerror(error);
}

int new_udp_socket() {
  // SOCK_CLOEXEC keeps a program started by this process from inheriting the socket and holding
  // its port after this side has closed it.
  return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

bool set_flag(int fd, int option) {
  const int on = 1;
  return setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) == 0;
}

}  // namespace

// Port 0 lets the kernel choose a free port, which local_port() then reports.
Result<UdpSocket> UdpSocket::listener(std::uint16_t port) {
  const int fd = new_udp_socket();
  if (fd < 0) {
    return Error{"cannot open a UDP socket (" + errno_text(errno) + ")"};
  }
  // From here on the descriptor has an owner, so each early return closes it. The error text is
  // built before that destructor runs, so errno still belongs to the failed call.
  UdpSocket socket(fd);
  // Both options must be set before bind(), which is where the kernel decides whether the port can
  // be shared.
  if (!set_flag(fd, SO_REUSEADDR) || !set_flag(fd, SO_REUSEPORT)) {
    return Error{"cannot share UDP port " + std::to_string(port) + " (" + errno_text(errno) + ")"};
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, because building the message may change errno and the branches below still need
    // the code.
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

Result<UdpSocket> UdpSocket::broadcaster(const Ipv4Address& source) {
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
  address.sin_addr = to_in_addr(source);
  // Port 0 asks for an ephemeral port; only the source address is fixed.
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Error{"cannot send from " + ipv4_to_text(source) + " (" + errno_text(errno) +
                 "); give an address of this host, or 0.0.0.0"};
  }
  return socket;
}

std::uint16_t UdpSocket::local_port() const {
  if (handle_ < 0) return 0;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(descriptor(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

int UdpSocket::send_to(std::span<const std::uint8_t> datagram, const Ipv4Address& address,
                       std::uint16_t port) const {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr = to_in_addr(address);
  target.sin_port = htons(port);
  const ssize_t sent =
      ::sendto(descriptor(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&target), sizeof target);
  // A closed socket passes descriptor -1 and so comes back as EBADF, without a separate check.
  if (sent < 0) return errno;
  return static_cast<std::size_t>(sent) == datagram.size() ? 0 : EMSGSIZE;
}

std::optional<UdpSocket::Received> UdpSocket::receive(std::span<std::uint8_t> buffer) const {
  if (handle_ < 0) return std::nullopt;
  Received received;
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  // MSG_TRUNC makes recvfrom report the datagram's real length, so an oversized one is seen as
  // such instead of passing as a shorter, plausible one.
  const ssize_t n = ::recvfrom(descriptor(), buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&sender), &length);
  // Only a negative result means nothing was read. An empty datagram gives 0 and is returned as a
  // Received of length 0.
  if (n < 0) return std::nullopt;
  std::memcpy(received.sender.data(), &sender.sin_addr.s_addr, received.sender.size());
  received.sender_port = ntohs(sender.sin_port);
  received.length = static_cast<std::size_t>(n);
  // With a 512-byte buffer and a 600-byte datagram, length is 600 and cut is true, so a reader
  // must not take length as the number of valid bytes in the buffer.
  received.cut = received.length > buffer.size();
  return received;
}

}  // namespace tiltaim
