// Runs under Wine (or on Windows): the frame loop's Windows wait sleeps on a socket and the
// thread's messages together. Exit code 0 when every check holds; each failure is printed.
// Winsock first: windows.h alone brings in the old Winsock.
#include <winsock2.h>

#include <windows.h>

#include <cstdio>
#include <vector>

#include "core/monotonic_clock.h"
#include "platform/windows/message_wait.h"

using namespace tiltaim;

namespace {

int g_failures = 0;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++g_failures;
}

// A loopback UDP socket whose datagrams count as network messages.
class SocketSource : public WaitSource {
 public:
  SocketSource() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address_;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address_), &length);
    u_long non_blocking = 1;
    ::ioctlsocket(socket_, FIONBIO, &non_blocking);
  }
  ~SocketSource() override { ::closesocket(socket_); }
  void send_to_self() {
    const char byte = 1;
    ::sendto(socket_, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&address_), sizeof address_);
  }
  int wait_descriptor() const override { return static_cast<int>(socket_); }
  int dispatch() override {
    char buffer[16];
    int received = 0;
    while (::recv(socket_, buffer, sizeof buffer, 0) >= 0) ++received;
    return received;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  sockaddr_in address_{};
};

// Several sockets behind one source, as a web listener's connections are; the second may ask to
// write.
class PairSource : public WaitSource {
 public:
  int wait_descriptor() const override { return -1; }
  void wait_sockets(std::vector<WaitSocket>& sockets) const override {
    sockets.push_back({first.wait_descriptor(), true, false});
    sockets.push_back({second.wait_descriptor(), true, second_writes});
  }
  int dispatch() override { return first.dispatch() + second.dispatch(); }
  SocketSource first;
  SocketSource second;
  bool second_writes = false;
};

// The thread's message queue, as a window's events are: each message read counts.
class MessageSource : public WaitSource {
 public:
  int wait_descriptor() const override { return -1; }
  int dispatch() override {
    MSG message;
    int read = 0;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ++read;
    return read;
  }
};

}  // namespace

int main() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    std::printf("FAILED: no Winsock\n");
    return 1;
  }
  {
    SocketSource network;
    MessageSource messages;
    MessageWait wait;
    wait.add(network);
    wait.add(messages);

    const double before = monotonic_now_s();
    check(wait.wait(0.2) == 0, "with nothing arriving the wait handles nothing");
    check(monotonic_now_s() - before >= 0.19, "with nothing arriving the wait lasts its time");
    // A busy loop would wake thousands of times in 0.2 s.
    check(wait.wakes() <= 5, "an idle wait sleeps in the kernel");

    network.send_to_self();
    check(wait.wait(30.0) == 1, "a datagram ends the wait, and is handled");
    network.send_to_self();
    network.send_to_self();
    // Both wait before the wait starts: handled at once.
    check(wait.wait(30.0) == 2, "datagrams that came before the wait are handled at once");

    PairSource pair;
    wait.add(pair);
    pair.second.send_to_self();
    check(wait.wait(30.0) == 1, "any socket of a source with several ends the wait");
    check(wait.wait(0.05) == 0, "sockets that only read do not wake the wait when quiet");
    // Room to write is there all along: asked for, it wakes the wait every time it sleeps
    // (level-triggered, as a poll is), so a source asks only while it has something to write.
    pair.second_writes = true;
    const long before_writing = wait.wakes();
    check(wait.wait(0.05) == 0 && wait.wakes() - before_writing > 5,
          "a socket that asks to write and has room wakes the wait at once");
    pair.second_writes = false;
    wait.remove(pair);

    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    check(wait.wait(30.0) == 1, "a window message ends the wait");
    check(wait.wait(0.05) == 0, "a handled message does not wake the wait again");
  }
  WSACleanup();
  return g_failures == 0 ? 0 : 1;
}
