// The web listener and the WebSocket phone transport on loopback: messages both ways, the
// page's files over HTTPS, the certificate pin, the connection limit, and a whole phone
// joining a desktop through the networking layer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "https_get.h"
#include "net_side.h"
#include "platform/enet/enet_transport.h"
#include "platform/joined/joined_transport.h"
#include "platform/websocket/web_certificate.h"
#include "platform/websocket/websocket_client_transport.h"
#include "platform/websocket/websocket_server_transport.h"
#include "support/process.h"

namespace tiltaim {
namespace {

// Keeps the events in the order they came, so a test can service the transports first and look
// afterwards at what was raised and how often.
struct Recorder final : TransportEvents {
  std::vector<PeerId> connected;
  std::vector<std::pair<PeerId, DisconnectCause>> disconnected;
  std::vector<std::vector<std::uint8_t>> received;
  void on_connected(PeerId peer) override { connected.push_back(peer); }
  void on_disconnected(PeerId peer, DisconnectCause cause) override {
    disconnected.push_back({peer, cause});
  }
  void on_received(PeerId, std::span<const std::uint8_t> bytes) override {
    // Copied, because the span only views bytes that belong to the caller.
    received.emplace_back(bytes.begin(), bytes.end());
  }
};

// Made on the first call and shared by the tests after that. The servers and the pins must use
// this same pair, since another call to make_web_certificate would give another fingerprint.
const WebCertificate& certificate() {
  static const WebCertificate made = *make_web_certificate({"test desk", "localhost", {}});
  return made;
}

// Starts each test with a listening server and a small web folder of its own. `page_` is declared
// before `server_` and so outlives it: the folder is still there while the server shuts down.
class WebSocketTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WebSocketServerConfig config;
    config.certificate = certificate();
    config.web_root = page_.path().string();
    config.announcement = [] { return std::vector<std::uint8_t>{0x3D, 0xA1, 0x17, 0x74}; };
    page_.write("index.html", "<!doctype html><title>tiltaim</title>");
    // The length is given because the text begins with a zero byte; without it the string would be
    // empty.
    page_.write("phone.wasm", std::string("\0asm", 4));
    server_ = std::make_unique<WebSocketServerTransport>(config);
    ListenSettings settings;
    settings.bind_address = "127.0.0.1";
    // Port 0 lets the system choose a free port, so tests running side by side do not collide;
    // local_port() then tells which one it was.
    settings.port = 0;
    // The test of the connection limit relies on this number: two phones fill the server and the
    // third is refused.
    settings.max_peers = 2;
    ASSERT_TRUE(server_->listen(settings));
    ASSERT_NE(server_->local_port(), 0);
  }
  ConnectSettings to_server() const {
    ConnectSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server_->local_port();
    return settings;
  }
  // Services the server and the clients until `done` holds (or 10 s of real time).
  bool pump(const std::function<bool()>& done, std::vector<WebSocketClientTransport*> clients,
            std::vector<Recorder*> client_events) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before any servicing, so one that already holds returns at once.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      server_->service(0.002, server_events_);
      // Client i reports to recorder i, so both lists must have the same length and order.
      for (std::size_t i = 0; i < clients.size(); ++i)
        clients[i]->service(0.002, *client_events[i]);
    }
    return true;
  }

  test::TempDir page_;
  std::unique_ptr<WebSocketServerTransport> server_;
  Recorder server_events_;
};

TEST_F(WebSocketTransportTest, MessagesGoBothWaysWholeAndInOrderThenTheDesktopEndsIt) {
  WebSocketClientConfig config;
  config.certificate_sha256 = *web_certificate_fingerprint(certificate().certificate_pem);
  WebSocketClientTransport phone(config);
  Recorder phone_events;
  ASSERT_TRUE(phone.connect(to_server()));
  ASSERT_TRUE(
      pump([&] { return !phone_events.connected.empty() && !server_events_.connected.empty(); },
           {&phone}, {&phone_events}));
  const PeerId peer = server_events_.connected.at(0);
  // rfind from position 0 is a test for a prefix. The phone's own port is chosen by the system, so
  // only the address before it is known.
  EXPECT_EQ(server_->peer_address(peer).rfind("127.0.0.1:", 0), 0u);
  // A message larger than one TLS record and one WebSocket fragment arrives whole.
  std::vector<std::uint8_t> big(40000);
  // Neighbouring bytes differ (0, 7, 14 and so on, with 252 followed by 3), so a lost or swapped
  // byte shows up in the comparison below.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> small = {1, 2, 3};
  // The phone addresses the desktop as peer 1. The two messages ask for different kinds of
  // delivery, yet both must arrive in the order sent, because a WebSocket is a single ordered
  // stream.
  ASSERT_TRUE(phone.send(1, small, Delivery::UnreliableSequenced));
  ASSERT_TRUE(phone.send(1, big, Delivery::Reliable));
  ASSERT_TRUE(server_->send(peer, small, Delivery::Reliable));
  ASSERT_TRUE(
      pump([&] { return server_events_.received.size() == 2 && phone_events.received.size() == 1; },
           {&phone}, {&phone_events}));
  EXPECT_EQ(server_events_.received[0], small);
  EXPECT_EQ(server_events_.received[1], big);
  EXPECT_EQ(phone_events.received[0], small);

  server_->disconnect(peer);
  ASSERT_TRUE(pump(
      [&] { return !phone_events.disconnected.empty() && !server_events_.disconnected.empty(); },
      {&phone}, {&phone_events}));
  // The desktop's own ending is a close; the phone's side may see it either way (the protocol's
  // sealed goodbye, not the transport, says whether a leave was meant).
  EXPECT_EQ(server_events_.disconnected[0], std::make_pair(peer, DisconnectCause::Closed));
}

TEST_F(WebSocketTransportTest, APhoneExpectingAnotherCertificateDoesNotConnect) {
  WebSocketClientConfig config;
  // As long as a real fingerprint, so the pin is compared and found different rather than being
  // malformed.
  config.certificate_sha256 = std::string(64, 'a');
  WebSocketClientTransport phone(config);
  Recorder phone_events;
  // Must exist before the connect, or the warning checked at the end could pass unrecorded.
  LogCapture log;
  ASSERT_TRUE(phone.connect(to_server()));
  ASSERT_TRUE(pump([&] { return !phone_events.disconnected.empty(); }, {&phone}, {&phone_events}));
  // The cause is a failed connect and not a close, because this phone never reached on_connected.
  EXPECT_EQ(phone_events.disconnected[0].second, DisconnectCause::ConnectFailed);
  EXPECT_TRUE(phone_events.connected.empty());
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "another TLS certificate"), 1);
}

TEST_F(WebSocketTransportTest, APhoneOverTheLimitIsRefusedAndTheOthersStay) {
  // These phones have no pin, and they accept the server's self-made certificate all the same.
  WebSocketClientTransport a, b, c;
  Recorder ea, eb, ec;
  for (WebSocketClientTransport* phone : {&a, &b}) ASSERT_TRUE(phone->connect(to_server()));
  // Both places must be taken before `c` dials; otherwise any of the three could be the one
  // refused.
  ASSERT_TRUE(pump([&] { return server_events_.connected.size() == 2; }, {&a, &b}, {&ea, &eb}));
  ASSERT_TRUE(c.connect(to_server()));
  // `a` and `b` are serviced along with `c`, so that a wrongly dropped connection would reach
  // their recorders.
  ASSERT_TRUE(pump([&] { return !ec.disconnected.empty(); }, {&a, &b, &c}, {&ea, &eb, &ec}));
  EXPECT_EQ(ec.disconnected[0].second, DisconnectCause::ConnectFailed);
  EXPECT_EQ(server_events_.connected.size(), 2u);
  EXPECT_TRUE(ea.disconnected.empty() && eb.disconnected.empty());
  // A rejected phone frees its place at once.
  server_->reject(server_events_.connected[0]);
  WebSocketClientTransport d;
  Recorder ed;
  ASSERT_TRUE(d.connect(to_server()));
  // The server's first peer may be either `a` or `b`, depending on which got through first, so
  // both stay in the list. `d` can connect only because the rejected one gave up its place.
  ASSERT_TRUE(pump([&] { return !ed.connected.empty(); }, {&a, &b, &d}, {&ea, &eb, &ed}));
  EXPECT_EQ(server_events_.disconnected.size(), 0u) << "a rejected phone raises no event";
}

TEST_F(WebSocketTransportTest, ThePageIsServedOverHttpsWithTheTypesABrowserNeeds) {
  // https_get calls this on each turn of its loop; without it nothing would answer, as client and
  // server share one thread.
  const auto serve = [&] { server_->service(0.001, server_events_); };
  const std::string page = test::https_get(server_->local_port(), "/", serve);
  EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
  EXPECT_NE(page.find("<title>tiltaim</title>"), std::string::npos);
  const std::string wasm = test::https_get(server_->local_port(), "/phone.wasm", serve);
  // Browsers compile WebAssembly while it downloads only when it comes with this type.
  EXPECT_NE(wasm.find("application/wasm"), std::string::npos) << wasm;
  const std::string announcement = test::https_get(server_->local_port(), "/announcement", serve);
  EXPECT_EQ(announcement.rfind("HTTP/1.1 200", 0), 0u) << announcement;
  // The body ends the answer, so its last four bytes must be those the announcement callback in
  // SetUp returns.
  EXPECT_EQ(announcement.substr(announcement.size() - 4), std::string("\x3D\xA1\x17\x74"));
  EXPECT_NE(announcement.find("no-store"), std::string::npos);
  // The announcement answers to its exact path only; a longer path below it is looked for like a
  // file and not found.
  const std::string missing = test::https_get(server_->local_port(), "/announcement/x", serve);
  EXPECT_EQ(missing.rfind("HTTP/1.1 404", 0), 0u) << missing;
  // https_get sends the dots as they stand, where a browser would resolve them first. The status
  // may be anything; what counts is that no line of that file comes back.
  const std::string outside = test::https_get(server_->local_port(), "/../../etc/passwd", serve);
  EXPECT_EQ(outside.find("root:"), std::string::npos) << "nothing outside the page's folder";
  EXPECT_TRUE(server_events_.connected.empty()) << "page requests are not phones";
}

TEST_F(WebSocketTransportTest, ABrowserKeepsThePageAndAsksAgainWhetherItChanged) {
  const auto serve = [&] { server_->service(0.001, server_events_); };
  const std::string first = test::https_get(server_->local_port(), "/phone.wasm", serve);
  EXPECT_NE(first.find("cache-control: must-revalidate, private"), std::string::npos) << first;
  const std::size_t at = first.find("etag: ");
  ASSERT_NE(at, std::string::npos) << first;
  // Takes what lies between "etag: " (6 characters) and the end of the line, quotes included, so
  // it can be sent back unchanged. With `at` 100 and the line end at 111, that is 5 characters
  // from 106 on.
  const std::string etag = first.substr(at + 6, first.find("\r\n", at) - at - 6);
  const std::string again = test::https_get(server_->local_port(), "/phone.wasm", serve,
                                            "If-None-Match: " + etag + "\r\n");
  // 304 tells the browser that its copy is still good.
  EXPECT_EQ(again.rfind("HTTP/1.1 304", 0), 0u) << again;
}

TEST_F(WebSocketTransportTest, ABrowserThatTakesGzipGetsTheCompressedFileWhereThereIsOne) {
  // Not real gzip: the listener passes the file on as it is and only labels it.
  page_.write("phone.wasm.gz", "the wasm, compressed");
  const auto serve = [&] { server_->service(0.001, server_events_); };
  const std::string takes_gzip = "Accept-Encoding: gzip, deflate, br\r\n";
  // A compressed answer needs both a browser that names gzip and a .gz file beside the one asked
  // for. The rows take away one or the other: no header, a header with br alone, and a page that
  // has no .gz.
  const struct {
    const char* path;
    std::string headers;
    bool compressed;
  } cases[] = {
      {"/phone.wasm", takes_gzip, true},
      {"/phone.wasm", "", false},
      {"/phone.wasm", "Accept-Encoding: br\r\n", false},
      {"/index.html", takes_gzip, false},  // no .gz beside it
  };
  for (const auto& c : cases) {
    const std::string answer = test::https_get(server_->local_port(), c.path, serve, c.headers);
    SCOPED_TRACE(std::string(c.path) + " with \"" + c.headers + "\"");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    // The label and the body must change together: a label on plain bytes, or compressed bytes
    // without one, would leave the browser with a file it cannot read.
    EXPECT_EQ(answer.find("content-encoding: gzip") != std::string::npos, c.compressed) << answer;
    EXPECT_EQ(answer.find("the wasm, compressed") != std::string::npos, c.compressed) << answer;
    if (std::string_view(c.path) == "/phone.wasm") {
      EXPECT_NE(answer.find("application/wasm"), std::string::npos) << "the type of the file asked";
    }
  }
}

// The server gets neither a web folder nor an announcement here, since joining needs just the
// WebSocket.
TEST(WebSocketPhone, APhoneJoinsTheDesktopThroughTheNetworkingLayerOverAWebSocket) {
  WebSocketServerConfig server_config;
  server_config.certificate = certificate();
  test::NetSide desktop(std::make_unique<WebSocketServerTransport>(server_config));
  ASSERT_TRUE(desktop.layer().start_server());
  WebSocketClientConfig phone_config;
  phone_config.certificate_sha256 = *web_certificate_fingerprint(certificate().certificate_pem);
  test::NetSide phone(std::make_unique<WebSocketClientTransport>(phone_config));
  phone.layer().set_network_address("127.0.0.1:" + std::to_string(desktop.layer().server_port()));
  ASSERT_TRUE(phone.layer().start_client());
  // Runs both sides in turn on this thread. The condition is evaluated once more at the end, so
  // the result tells success from a timeout.
  const auto both = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      desktop.frame(0.002);
      phone.frame(0.002);
    }
    return done();
  };
  // The two ends learn of the join at different moments, so both are waited for.
  ASSERT_TRUE(
      both([&] { return phone.local_player() != nullptr && desktop.players().size() == 1; }));
  EXPECT_TRUE(phone.layer().is_client_connected());
  phone.layer().stop_client();
  // The phone's frames must go on after stop_client, so that its leaving can still be sent and the
  // desktop can drop the player.
  EXPECT_TRUE(both([&] { return desktop.players().empty(); }));
}

TEST(WebSocketPhone, ATakenWebPortLeavesTheGamePortServingAndSaysWhatToDo) {
  // Another program holds a TCP port.
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port in `address` is still 0, so the system picks a free one; getsockname below writes it
  // back for the web listener to run into.
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size);
  WebSocketServerConfig server_config;
  server_config.certificate = certificate();
  SecondListen web;
  web.port = ntohs(address.sin_port);
  web.what = "phones in a browser";
  LogCapture log;
  auto joined = std::make_unique<JoinedTransport>(
      std::make_unique<EnetTransport>(), std::make_unique<WebSocketServerTransport>(server_config),
      web);
  // Taken before the move, as `joined` is empty afterwards. The desktop then owns the transport,
  // so this pointer is good only while `desktop` lives.
  JoinedTransport* listener = joined.get();
  test::NetSide desktop(std::move(joined));
  // Starting succeeds although the web port is taken: the failure of the second listener shows
  // only in its port of 0 and in the warnings.
  ASSERT_TRUE(desktop.layer().start_server());
  EXPECT_EQ(listener->second_port(), 0);
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "phones in a browser cannot join"), 1);
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "choose another port with --web-port"), 1);
  // The game port serves on.
  test::NetSide native(std::make_unique<EnetTransport>());
  native.layer().set_network_address("127.0.0.1:" + std::to_string(desktop.layer().server_port()));
  ASSERT_TRUE(native.layer().start_client());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!native.local_player() && std::chrono::steady_clock::now() < deadline) {
    desktop.frame(0.002);
    native.frame(0.002);
  }
  // The loop also ends on a timeout, so the player is checked here and not taken for granted.
  EXPECT_NE(native.local_player(), nullptr);
  ::close(holder);
}

TEST(WebSocketPhone, APhoneOverEitherTransportIsAPlayerOfTheSameDesktop) {
  LogCapture log;
  WebSocketServerConfig server_config;
  server_config.certificate = certificate();
  SecondListen web;
  // Here 0 asks for any free port, while a second_port() of 0 after the start means that the web
  // side is not listening.
  web.port = 0;
  auto joined = std::make_unique<JoinedTransport>(
      std::make_unique<EnetTransport>(), std::make_unique<WebSocketServerTransport>(server_config),
      web);
  JoinedTransport* listener = joined.get();
  test::NetSide desktop(std::move(joined));
  ASSERT_TRUE(desktop.layer().start_server());
  ASSERT_NE(listener->second_port(), 0);
  ASSERT_GE(desktop.layer().wait_descriptor(), 0);

  test::NetSide native(std::make_unique<EnetTransport>());
  native.layer().set_network_address("127.0.0.1:" + std::to_string(desktop.layer().server_port()));
  ASSERT_TRUE(native.layer().start_client());
  test::NetSide browser(std::make_unique<WebSocketClientTransport>());
  // Each phone dials its own listener: the native one uses the game port, this one the web port.
  // Both belong to the one desktop.
  browser.layer().set_network_address("127.0.0.1:" + std::to_string(listener->second_port()));
  ASSERT_TRUE(browser.layer().start_client());
  const auto all = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      desktop.frame(0.002);
      native.frame(0.001);
      browser.frame(0.001);
    }
    return done();
  };
  // What is streamed after the assertion is evaluated only when it fails, so the log lines are
  // gathered just for that case.
  ASSERT_TRUE(all([&] {
    return native.local_player() && browser.local_player() && desktop.players().size() == 2;
  })) << "native "
      << (native.local_player() != nullptr) << " browser " << (browser.local_player() != nullptr)
      << " desktop " << desktop.players().size() << [&] {
           std::string all_lines;
           for (const auto& line : log.lines()) all_lines += line.text + "\n";
           return all_lines;
         }();
  // Each phone sees both players: one registry, whatever carried them.
  EXPECT_TRUE(all([&] { return native.players().size() == 2 && browser.players().size() == 2; }));
  // Only the browser's phone leaves. The native one must stay and also learn of it, so the desktop
  // has to pass the news from one transport to the other.
  browser.layer().stop_client();
  EXPECT_TRUE(all([&] { return desktop.players().size() == 1 && native.players().size() == 1; }));
}

}  // namespace
}  // namespace tiltaim
