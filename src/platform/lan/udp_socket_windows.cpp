// The Winsock side of udp_socket.h.
// Winsock first: windows.h alone brings in the old Winsock.
#include <winsock2.h>

#include <windows.h>

#include <cstring>
#include <utility>

#include "platform/lan/udp_socket.h"
#include "platform/windows/wide_text.h"

namespace tiltaim {

namespace {

in_addr to_in_addr(const Ipv4Address& address) {
  in_addr in{};
  std::memcpy(&in.s_addr, address.data(), address.size());  // network order: as written
  return in;
}

SOCKET as_socket(std::intptr_t handle) {
  return static_cast<SOCKET>(handle);
}

// Winsock counts its users: every socket here starts it and its close ends that use, so a
// socket works whether or not another library (ENet) has started Winsock, and in any order.
bool start_winsock() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Result<SOCKET> new_udp_socket() {
  if (!start_winsock())
    return Error{"cannot start Winsock (" + socket_error_text(WSAGetLastError()) +
                 "); the network stack of this Windows does not answer"};
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    const int error = WSAGetLastError();
    WSACleanup();
    return Error{"cannot open a UDP socket (" + socket_error_text(error) + ")"};
  }
  // Winsock has no SOCK_NONBLOCK: every call on the socket returns at once from here on.
  u_long non_blocking = 1;
  ::ioctlsocket(s, FIONBIO, &non_blocking);
  return s;
}

bool set_flag(SOCKET s, int option) {
  const BOOL on = TRUE;
  return setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

}  // namespace

std::string socket_error_text(int error) {
  // Wine has no message text for Winsock's codes; the ones a send meets get words here.
  const std::string text = windows_error_text(static_cast<DWORD>(error));
  if (text.rfind("error ", 0) != 0) return text;
  switch (error) {
    case WSAENETUNREACH:
      return "the network cannot be reached";
    case WSAEHOSTUNREACH:
      return "the host cannot be reached";
    case WSAEADDRNOTAVAIL:
      return "the address is not available";
    case WSAENETDOWN:
      return "the network is down";
    case WSAEACCES:
      return "permission denied";
    default:
      return text;
  }
}

UdpSocket::~UdpSocket() {
  close();
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

void UdpSocket::close() {
  if (handle_ == -1) return;
  ::closesocket(as_socket(handle_));
  WSACleanup();
  handle_ = -1;
}

Result<UdpSocket> UdpSocket::listener(std::uint16_t port) {
  Result<SOCKET> made = new_udp_socket();
  if (!made) return made.error();
  UdpSocket socket(static_cast<std::intptr_t>(*made));
  // SO_REUSEADDR lets several listeners bind the port, and Windows hands each of them every
  // broadcast; there is no SO_REUSEPORT.
  if (!set_flag(*made, SO_REUSEADDR))
    return Error{"cannot share UDP port " + std::to_string(port) + " (" +
                 socket_error_text(WSAGetLastError()) + ")"};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (::bind(*made, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = WSAGetLastError();
    std::string why =
        "cannot listen on UDP port " + std::to_string(port) + " (" + socket_error_text(error) + ")";
    if (error == WSAEADDRINUSE) {
      why +=
          ": another program holds the port without sharing it; close that program or choose "
          "another discovery port on both sides";
    } else if (error == WSAEACCES) {
      // Windows reserves ranges of ports (for Hyper-V, say: netsh interface ipv4 show
      // excludedportrange protocol=udp), and a program can hold one exclusively.
      why +=
          ": Windows reserves this port or another program holds it exclusively; choose "
          "another discovery port on both sides";
    }
    return Error{why};
  }
  return socket;
}

Result<UdpSocket> UdpSocket::broadcaster(const Ipv4Address& source) {
  Result<SOCKET> made = new_udp_socket();
  if (!made) return made.error();
  UdpSocket socket(static_cast<std::intptr_t>(*made));
  if (!set_flag(*made, SO_BROADCAST))
    return Error{"cannot enable broadcasts on a UDP socket (" +
                 socket_error_text(WSAGetLastError()) + ")"};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr = to_in_addr(source);
  address.sin_port = 0;
  if (::bind(*made, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return Error{"cannot send from " + ipv4_to_text(source) + " (" +
                 socket_error_text(WSAGetLastError()) +
                 "); give an address of this host, or 0.0.0.0"};
  return socket;
}

std::uint16_t UdpSocket::local_port() const {
  if (handle_ == -1) return 0;
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(as_socket(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(address.sin_port);
}

int UdpSocket::send_to(std::span<const std::uint8_t> datagram, const Ipv4Address& address,
                       std::uint16_t port) const {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr = to_in_addr(address);
  target.sin_port = htons(port);
  const int sent = ::sendto(as_socket(handle_), reinterpret_cast<const char*>(datagram.data()),
                            static_cast<int>(datagram.size()), 0,
                            reinterpret_cast<const sockaddr*>(&target), sizeof target);
  if (sent == SOCKET_ERROR) return WSAGetLastError();
  return static_cast<std::size_t>(sent) == datagram.size() ? 0 : WSAEMSGSIZE;
}

std::optional<UdpSocket::Received> UdpSocket::receive(std::span<std::uint8_t> buffer) const {
  if (handle_ == -1) return std::nullopt;
  Received received;
  sockaddr_in sender{};
  int length = sizeof sender;
  const int n =
      ::recvfrom(as_socket(handle_), reinterpret_cast<char*>(buffer.data()),
                 static_cast<int>(buffer.size()), 0, reinterpret_cast<sockaddr*>(&sender), &length);
  if (n == SOCKET_ERROR) {
    // Winsock has no MSG_TRUNC: a datagram longer than the buffer fills it, the rest is lost
    // and the call fails with WSAEMSGSIZE; anything else (WSAEWOULDBLOCK) is no datagram.
    if (WSAGetLastError() != WSAEMSGSIZE) return std::nullopt;
    received.length = buffer.size();
    received.cut = true;
  } else {
    received.length = static_cast<std::size_t>(n);
  }
  std::memcpy(received.sender.data(), &sender.sin_addr.s_addr, received.sender.size());
  received.sender_port = ntohs(sender.sin_port);
  return received;
}

}  // namespace tiltaim
