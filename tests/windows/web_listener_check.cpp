// Runs under Wine (or on Windows): the desktop's web listener, joined with ENet as the desktop
// serves them, answers a page file over HTTPS and a WebSocket phone over WSS (both spoken here as
// a browser speaks them, over OpenSSL), everything in this one thread, whose only sleep is the
// frame loop's wait (MessageWait), which stays asleep while nothing happens. Exit code 0 when every
// check holds; each failure is printed. Winsock first: windows.h alone brings in the old Winsock.
#include <winsock2.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "check_support.h"
#include "core/monotonic_clock.h"
#include "platform/enet/enet_transport.h"
#include "platform/joined/joined_transport.h"
#include "platform/websocket/web_certificate.h"
#include "platform/websocket/websocket_server_transport.h"
#include "platform/windows/message_wait.h"

using namespace tiltaim;
using tiltaim::checks::check;

namespace {

struct Events : TransportEvents {
  PeerId connected = 0;
  PeerId disconnected = 0;
  DisconnectCause cause = DisconnectCause::Lost;
  std::string received;
  void on_connected(PeerId peer) override { connected = peer; }
  void on_disconnected(PeerId peer, DisconnectCause why) override {
    disconnected = peer;
    cause = why;
  }
  void on_received(PeerId, std::span<const std::uint8_t> bytes) override {
    received.assign(bytes.begin(), bytes.end());
  }
};

// A transport as the frame loop's wait sees it (the network layer's part, without the layer).
class TransportSource final : public WaitSource {
 public:
  explicit TransportSource(Transport& transport) : transport_(transport) {}
  int wait_descriptor() const override { return transport_.wait_descriptor(); }
  void wait_sockets(std::vector<WaitSocket>& sockets) const override {
    transport_.wait_sockets(sockets);
  }
  double wake_within_s() const override { return transport_.wake_within_s(); }
  int dispatch() override { return transport_.service(0.0, events); }
  Events events;

 private:
  Transport& transport_;
};

// A browser's side of one TLS connection, stepped by the wait: OpenSSL on a non-blocking
// socket, which says whether it waits to write (connecting, or TLS needing to). What is queued
// with send() goes out as the connection allows; what arrives gathers in received().
class TlsClient final : public WaitSource {
 public:
  // receive_buffer: the socket's receive buffer, bytes (0: the system's).
  explicit TlsClient(std::uint16_t port, int receive_buffer = 0) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (receive_buffer > 0)
      setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receive_buffer),
                 sizeof receive_buffer);
    u_long non_blocking = 1;
    ioctlsocket(socket_, FIONBIO, &non_blocking);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    context_ = SSL_CTX_new(TLS_client_method());
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, static_cast<int>(socket_));
    SSL_set_connect_state(ssl_);
  }
  ~TlsClient() override {
    SSL_free(ssl_);
    SSL_CTX_free(context_);
    closesocket(socket_);
  }
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  void send(const std::string& bytes) { outgoing_ += bytes; }
  // A paused browser neither reads nor waits on its socket, so what the server sends piles up.
  void pause(bool paused) { paused_ = paused; }
  std::string& received() { return received_; }
  bool closed() const { return closed_; }

  int wait_descriptor() const override { return -1; }
  void wait_sockets(std::vector<WaitSocket>& sockets) const override {
    if (!closed_ && !paused_)
      sockets.push_back({static_cast<std::intptr_t>(socket_), true, wants_write_});
  }
  int dispatch() override {
    if (closed_ || paused_) return 0;
    if (!connected_) {
      WSAPOLLFD polled{socket_, POLLWRNORM, 0};
      if (WSAPoll(&polled, 1, 0) <= 0) return 0;
      if (polled.revents & (POLLERR | POLLHUP)) return close();
      connected_ = true;
    }
    wants_write_ = false;
    while (!outgoing_.empty()) {
      const int n = SSL_write(ssl_, outgoing_.data(), static_cast<int>(outgoing_.size()));
      if (n <= 0) return step_or_close(n, 0);
      outgoing_.erase(0, static_cast<std::size_t>(n));
    }
    int arrived = 0;
    char buffer[4096];
    for (;;) {
      const int n = SSL_read(ssl_, buffer, sizeof buffer);
      if (n <= 0) return step_or_close(n, arrived);
      received_.append(buffer, static_cast<std::size_t>(n));
      arrived = 1;
    }
  }

 private:
  int step_or_close(int result, int arrived) {
    const int error = SSL_get_error(ssl_, result);
    if (error == SSL_ERROR_WANT_READ) return arrived;
    if (error == SSL_ERROR_WANT_WRITE) {
      wants_write_ = true;
      return arrived;
    }
    return close();  // the server's close, or a failure
  }
  int close() {
    closed_ = true;
    return 1;
  }

  SOCKET socket_ = INVALID_SOCKET;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  bool connected_ = false;
  bool wants_write_ = true;  // until the connection is made
  bool closed_ = false;
  bool paused_ = false;
  std::string outgoing_;
  std::string received_;
};

std::string get_request(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// A client's WebSocket frame (masked, as a browser must), final, payload under 126 bytes.
std::string client_frame(std::uint8_t opcode, const std::string& payload) {
  const std::uint8_t mask[4] = {0x37, 0xfa, 0x21, 0x3d};
  std::string frame;
  frame += static_cast<char>(0x80 | opcode);
  frame += static_cast<char>(0x80 | payload.size());
  for (std::uint8_t byte : mask) frame += static_cast<char>(byte);
  for (std::size_t i = 0; i < payload.size(); ++i)
    frame += static_cast<char>(payload[i] ^ mask[i % 4]);
  return frame;
}

// The payload of the first whole server frame of `opcode` (unmasked, under 126 bytes) at the
// start of `bytes`, removed from it; empty while none is whole.
std::string take_server_frame(std::string& bytes, std::uint8_t opcode) {
  if (bytes.size() < 2 || static_cast<std::uint8_t>(bytes[0]) != (0x80 | opcode)) return {};
  const std::size_t length = static_cast<std::uint8_t>(bytes[1]);
  if (length >= 126 || bytes.size() < 2 + length) return {};
  std::string payload = bytes.substr(2, length);
  bytes.erase(0, 2 + length);
  return payload;
}

// Waits until `done` holds or 20 s pass (a bound for a stuck run, not a timing).
template <typename Done>
bool wait_until(MessageWait& wait, Done done) {
  const double give_up = monotonic_now_s() + 20.0;
  while (!done()) {
    const double left = give_up - monotonic_now_s();
    if (left <= 0.0) return false;
    wait.wait(left);
  }
  return true;
}

// The body of an HTTP answer (after its headers).
std::string body_of(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// How many times the wait woke in `idle_s` with nothing arriving.
long idle_wakes(MessageWait& wait, double idle_s) {
  const long before = wait.wakes();
  const double until = monotonic_now_s() + idle_s;
  while (monotonic_now_s() < until) wait.wait(until - monotonic_now_s());
  return wait.wakes() - before;
}

// Asks for the listener's WebSocket as the page does and waits for the answer; true once it is
// the upgrade, whose headers are then taken off what `client` received.
bool open_websocket(MessageWait& wait, TlsClient& client) {
  client.send(
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Protocol: tiltaim\r\n\r\n");
  std::string& received = client.received();
  const bool answered = wait_until(
      wait, [&] { return client.closed() || received.find("\r\n\r\n") != std::string::npos; });
  // The accept key is the one RFC 6455 gives for this request key.
  if (!answered || received.rfind("HTTP/1.1 101", 0) != 0 ||
      received.find("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=") == std::string::npos)
    return false;
  received.erase(0, received.find("\r\n\r\n") + 4);
  return true;
}

}  // namespace

int main() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    std::printf("FAILED: no Winsock\n");
    return 1;
  }
  {
    checks::ScratchFolder folder("web-listener");
    const std::string page = "<!doctype html><title>tiltaim</title><p>the phone's page</p>\n";
    std::ofstream(folder / "index.html", std::ios::binary) << page;
    // Far more than the sockets' buffers hold, so the listener must wait for room to write.
    std::string big(16 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 8);
    std::ofstream(folder / "big.wasm", std::ios::binary) << big;

    Result<WebCertificate> certificate = make_web_certificate({"check desktop", "", {"127.0.0.1"}});
    check(static_cast<bool>(certificate), "a certificate is made for the listener");
    if (!certificate) return checks::result();
    WebSocketServerConfig config;
    config.certificate = std::move(*certificate);
    config.web_root = folder.path().string();
    SecondListen second;
    second.port = 0;
    second.what = "phones in a browser";
    JoinedTransport desktop(std::make_unique<EnetTransport>(),
                            std::make_unique<WebSocketServerTransport>(std::move(config)), second);
    ListenSettings listen;
    listen.bind_address = "127.0.0.1";
    listen.port = 0;
    check(static_cast<bool>(desktop.listen(listen)) && desktop.second_port() != 0,
          "the desktop serves ENet and the web listener on loopback");
    const std::uint16_t web_port = desktop.second_port();

    MessageWait wait;
    TransportSource server(desktop);
    wait.add(server);
    // A busy loop would wake thousands of times in half a second.
    const long idle = idle_wakes(wait, 0.5);
    check(idle <= 5,
          "with nobody connected the wait sleeps (" + std::to_string(idle) + " wakes in 0.5 s)");

    {
      TlsClient browser(web_port);
      browser.send(get_request("/"));
      wait.add(browser);
      check(wait_until(wait, [&] { return browser.closed(); }), "an HTTPS request is answered");
      wait.remove(browser);
      const std::string& answer = browser.received();
      check(answer.rfind("HTTP/1.1 200", 0) == 0,
            "the page is found (" + answer.substr(0, answer.find('\r')) + ")");
      check(answer.size() >= page.size() &&
                answer.compare(answer.size() - page.size(), page.size(), page) == 0,
            "the page file's bytes are its body");
    }
    {
      TlsClient browser(web_port);
      browser.send(get_request("/missing.html"));
      wait.add(browser);
      check(wait_until(wait, [&] { return browser.closed(); }) &&
                browser.received().rfind("HTTP/1.1 404", 0) == 0,
            "a file that is not there is not found");
      wait.remove(browser);
    }
    {
      TlsClient browser(web_port, 64 << 10);
      browser.send(get_request("/big.wasm"));
      wait.add(browser);
      check(wait_until(wait, [&] { return !browser.received().empty() || browser.closed(); }),
            "a large file starts to arrive");
      browser.pause(true);
      // Once what the browser does not read fills the buffers, the listener sleeps until there
      // is room again: some quarter second passes with a few wakes at most.
      long fewest = 1 << 30;
      for (int window = 0; window < 20 && fewest > 5; ++window)
        fewest = std::min(fewest, idle_wakes(wait, 0.25));
      check(fewest <= 5, "while the browser does not read, the listener waits for room, asleep (" +
                             std::to_string(fewest) + " wakes in 0.25 s)");
      browser.pause(false);
      check(wait_until(wait, [&] { return browser.closed(); }), "the large file's answer ends");
      wait.remove(browser);
      const std::string& answer = browser.received();
      check(answer.find("content-type: application/wasm") != std::string::npos,
            "a .wasm file is served as application/wasm");
      check(body_of(answer) == big,
            "the large file arrives whole (" + std::to_string(body_of(answer).size()) + " bytes)");
    }

    // The phone's page opens its WebSocket as any browser does.
    TlsClient phone(web_port);
    wait.add(phone);
    check(open_websocket(wait, phone), "the phone's WebSocket upgrade is accepted");
    check(wait_until(wait, [&] { return server.events.connected != 0; }) &&
              (server.events.connected & JoinedTransport::kSecondBit) != 0,
          "the phone is a peer of the web listener");
    const PeerId peer = server.events.connected;

    const std::string hello = "hello from the phone";
    phone.send(client_frame(0x2, hello));
    check(wait_until(wait, [&] { return server.events.received == hello; }),
          "the phone's message arrives whole");
    const std::string echo = "echo: " + server.events.received;
    desktop.send(peer, {reinterpret_cast<const std::uint8_t*>(echo.data()), echo.size()},
                 Delivery::Reliable);
    std::string answer;
    check(wait_until(wait,
                     [&] {
                       answer = take_server_frame(phone.received(), 0x2);
                       return !answer.empty() || phone.closed();
                     }) &&
              answer == echo,
          "the desktop's answer reaches the phone");

    const long quiet = idle_wakes(wait, 0.5);
    check(quiet <= 5, "with a phone connected and quiet the wait sleeps (" + std::to_string(quiet) +
                          " wakes in 0.5 s)");

    // The desktop's own wait (a transport's service with a timeout) sees a message too.
    const std::string again = "and again";
    phone.send(client_frame(0x2, again));
    phone.dispatch();
    Events direct;
    check(desktop.service(20.0, direct) >= 1 && direct.received == again,
          "the desktop's own wait delivers a phone's message");

    phone.send(client_frame(0x8, std::string("\x03\xe8", 2)));  // close, 1000: going away
    check(wait_until(wait, [&] { return server.events.disconnected == peer; }) &&
              server.events.cause == DisconnectCause::Closed,
          "the phone's leaving is seen as a close");
    wait.remove(phone);

    // A desktop that stops sends what it queued first (the layer's goodbye, in the program).
    TlsClient last(web_port);
    wait.add(last);
    check(open_websocket(wait, last) &&
              wait_until(wait, [&] { return server.events.connected != peer; }),
          "a second phone joins");
    const std::string bye = "the desktop stops";
    desktop.send(server.events.connected,
                 {reinterpret_cast<const std::uint8_t*>(bye.data()), bye.size()},
                 Delivery::Reliable);
    wait.remove(server);
    desktop.close(5.0);
    check(wait_until(wait, [&] { return last.closed(); }) &&
              take_server_frame(last.received(), 0x2) == bye,
          "a desktop that stops sends its last message before the connection ends");
    wait.remove(last);
  }
  WSACleanup();
  return checks::result();
}
