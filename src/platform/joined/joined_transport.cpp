/*
 * Puts two transports behind one interface by setting the top bit in the second one's peer ids on
 * the way up and clearing it on the way down. The first transport decides whether the whole is
 * open; the second takes part only while it is open itself. service() alternates non-blocking
 * passes over both with sleeps that end on socket news, a transport's own wake time or the
 * deadline. For those sleeps, listen() builds an epoll set outside Windows, while Windows collects
 * the sockets anew each time.
 */
#include "platform/joined/joined_transport.h"

#ifdef _WIN32
// Winsock first: windows.h alone brings in the old Winsock.
#include <winsock2.h>

#include <windows.h>
#else
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/monotonic_clock.h"

namespace tiltaim {
namespace {

#ifdef _WIN32
// Sleeps until one of the sockets has news or the time is up.
void wait_on(const std::vector<WaitSocket>& sockets, double wait_s) {
  // Rounded up, so 0.4 ms left becomes 1 ms; rounding down to 0 would make the caller's loop spin.
  const INT wait_ms = static_cast<INT>(std::ceil(wait_s * 1000.0));
  std::vector<WSAPOLLFD> polled;
  for (const WaitSocket& s : sockets)
    polled.push_back({static_cast<SOCKET>(s.socket),
                      static_cast<SHORT>((s.read ? POLLRDNORM : 0) | (s.write ? POLLWRNORM : 0)),
                      0});
  // WSAPoll rejects an empty list at once instead of waiting.
  if (polled.empty())
    SleepEx(static_cast<DWORD>(wait_ms), FALSE);
  else
    (void)WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), wait_ms);
}
#endif

// The second transport's events, with its ids marked before the layer sees them.
class MarkedEvents final : public TransportEvents {
 public:
  explicit MarkedEvents(TransportEvents& events) : events_(events) {}
  void on_connected(PeerId peer) override {
    // Peer 3 becomes 0x80000003, which owner() and inner() turn back into the second transport and
    // 3. Both transports must leave the top bit of their own ids clear.
    events_.on_connected(peer | JoinedTransport::kSecondBit);
  }
  void on_disconnected(PeerId peer, DisconnectCause cause) override {
    events_.on_disconnected(peer | JoinedTransport::kSecondBit, cause);
  }
  void on_received(PeerId peer, std::span<const std::uint8_t> bytes) override {
    events_.on_received(peer | JoinedTransport::kSecondBit, bytes);
  }

 private:
  TransportEvents& events_;
};

}  // namespace

JoinedTransport::JoinedTransport(std::unique_ptr<Transport> first,
                                 std::unique_ptr<Transport> second, SecondListen second_listen)
    : first_(std::move(first)),
      second_(std::move(second)),
      second_listen_(std::move(second_listen)) {}

// May follow an explicit close() or come without any listen(), so both transports must accept
// close() in either case.
JoinedTransport::~JoinedTransport() {
  close(0.0);
}

VoidResult JoinedTransport::connect(const ConnectSettings&) {
  return Error{"a desktop's joined listeners only accept connections"};
}

void JoinedTransport::watch([[maybe_unused]] int descriptor) {
#ifndef _WIN32
  if (descriptor < 0) return;
  epoll_event event{};
  // Level-triggered: the set stays readable until the transport has read its socket, so news left
  // unread still ends the next wait.
  event.events = EPOLLIN;
  event.data.fd = descriptor;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, descriptor, &event);
#endif
}

VoidResult JoinedTransport::listen(const ListenSettings& settings) {
  // If the first cannot listen, the second is never started and no epoll set is made.
  if (VoidResult first = first_->listen(settings); !first) return first;
  ListenSettings second = settings;
  second.port = second_listen_.port;
  if (VoidResult listening = second_->listen(second); !listening)
    log_warning(second_listen_.what + " cannot join: " + listening.message());
#ifndef _WIN32
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
#endif
  // Descriptors are asked for only after listening has been tried.
  watch(first_->wait_descriptor());
  if (second_->is_open()) watch(second_->wait_descriptor());
  return {};
}

void JoinedTransport::close(double flush_timeout_s) {
  first_->close(flush_timeout_s);
  second_->close(flush_timeout_s);
#ifndef _WIN32
  if (epoll_ >= 0) ::close(epoll_);
#endif
  // Keeps a later close() from closing the same number again, and wait_descriptor() from handing
  // it out.
  epoll_ = -1;
}

Transport& JoinedTransport::owner(PeerId peer) const {
  return (peer & kSecondBit) ? *second_ : *first_;
}

bool JoinedTransport::send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery,
                           std::uint8_t channel) {
  return owner(peer).send(inner(peer), bytes, delivery, channel);
}

void JoinedTransport::disconnect(PeerId peer) {
  owner(peer).disconnect(inner(peer));
}
void JoinedTransport::reject(PeerId peer) {
  owner(peer).reject(inner(peer));
}

std::string JoinedTransport::peer_address(PeerId peer) const {
  return owner(peer).peer_address(inner(peer));
}

int JoinedTransport::service_both(TransportEvents& events) {
  // Zero timeouts keep a quiet transport from holding up the other; all waiting is left to
  // service().
  int delivered = first_->service(0.0, events);
  if (second_->is_open()) {
    MarkedEvents marked(events);
    delivered += second_->service(0.0, marked);
  }
  return delivered;
}

int JoinedTransport::service(double timeout_s, TransportEvents& events) {
  if (!first_->is_open()) return 0;
  // A negative timeout counts as zero: one pass and no sleep.
  const double deadline = monotonic_now_s() + std::max(0.0, timeout_s);
  int delivered = service_both(events);
  while (delivered == 0) {
    const double left = deadline - monotonic_now_s();
    if (left <= 0.0) break;
    // With 100 ms left and a transport due in 20 ms, this sleeps about 20 ms, services both, then
    // waits again for the rest.
    const double wait_s = std::min(left, wake_within_s());
#ifdef _WIN32
    std::vector<WaitSocket> sockets;
    wait_sockets(sockets);
    wait_on(sockets, wait_s);
#else
    // An epoll descriptor can itself be polled and is readable once a member is. No events are
    // taken from the set; the next pass reads the sockets.
    pollfd watched{epoll_, POLLIN, 0};
    (void)poll(&watched, 1, static_cast<int>(std::ceil(wait_s * 1000.0)));
#endif
    delivered = service_both(events);
  }
  return delivered;
}

void JoinedTransport::flush() {
  first_->flush();
  if (second_->is_open()) second_->flush();
}

int JoinedTransport::wait_descriptor() const {
  return epoll_;
}

void JoinedTransport::wait_sockets(std::vector<WaitSocket>& sockets) const {
  // The one descriptor stands for both transports. On Windows it stays -1, so their sockets are
  // listed instead.
  if (epoll_ >= 0) {
    sockets.push_back({epoll_, true, false});
    return;
  }
  if (!first_->is_open()) return;
  first_->wait_sockets(sockets);
  if (second_->is_open()) second_->wait_sockets(sockets);
}

double JoinedTransport::wake_within_s() const {
  double soonest = first_->wake_within_s();
  if (second_->is_open()) soonest = std::min(soonest, second_->wake_within_s());
  return soonest;
}

}  // namespace tiltaim
