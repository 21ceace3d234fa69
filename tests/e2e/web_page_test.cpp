// The desktop program serving its page for phones in a browser: the page's files and its
// announcement over HTTPS on --web-port, and a phone joining over a WebSocket as a player of the
// same desktop that ENet phones join.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "core/net/fingerprint.h"
#include "https_get.h"
#include "net_side.h"
#include "platform/lan/announcement_format.h"
#include "platform/websocket/websocket_client_transport.h"
#include "support/process.h"

namespace tiltaim {
namespace {

class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::tiltaim_binary().empty()) GTEST_SKIP() << "TILTAIM_BINARY is not set";
    page_.write("index.html", "<!doctype html><title>the phone's page</title>");
  }
  // The desktop serving, with the page on a port of its own; `extra` are more options.
  void start_desktop(const std::vector<std::string>& extra) {
    auto desktop = test::start_serving_desktop(
        [&](const test::LanPorts& ports) {
          web_port_ = test::free_tcp_port();
          auto a =
              test::instance_args("desktop", dir_ / "desktop.log", dir_ / "desktop.prefs", ports);
          // The last --web-port given wins over the no-page default of the test options.
          a.insert(a.end(), {"--web-port", web_port_, "--web-root", page_.path().string(),
                             "--injector", "none"});
          a.insert(a.end(), extra.begin(), extra.end());
          return a;
        },
        dir_ / "desktop.log", dir_ / "desktop.out");
    ASSERT_TRUE(desktop) << desktop.message();
    desktop_ = std::move(desktop->process);
  }
  std::uint16_t web_port() const { return static_cast<std::uint16_t>(std::stoi(web_port_)); }

  test::TempDir dir_;
  test::TempDir page_;
  std::string web_port_;
  std::unique_ptr<test::ChildProcess> desktop_;
};

TEST_F(WebPageTest, ThePageAndTheAnnouncementAreServedWithTheDesktopsOwnCertificate) {
  start_desktop({});
  const std::string page = test::https_get(web_port(), "/");
  EXPECT_NE(page.find("the phone's page"), std::string::npos) << page;
  const std::string answer = test::https_get(web_port(), "/announcement");
  const std::size_t body = answer.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos) << answer;
  const std::string datagram = answer.substr(body + 4);
  const std::vector<std::uint8_t> bytes(datagram.begin(), datagram.end());
  const DecodedAnnouncement decoded = decode_announcement(bytes, 0x7417A13D, 1024);
  EXPECT_EQ(decoded.error, AnnouncementError::None) << "the same datagram the desktop broadcasts";
  EXPECT_EQ(decoded.announcement.identity_fingerprint.size(), kAnnouncementFingerprintBytes);
  // The certificate and its key are kept beside the preferences, the key for its owner only.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "desktop.tls.crt"));
  const auto key = std::filesystem::status(dir_ / "desktop.tls.key").permissions();
  EXPECT_EQ(key & std::filesystem::perms::group_read, std::filesystem::perms::none);
}

TEST_F(WebPageTest, APhoneOverTheWebSocketIsATrustedPlayerOfTheDesktop) {
  NetworkConfig config = test::test_network_config();
  const std::string phone_print = fingerprint_of(test::test_crypto(), config.identity.public_key);
  start_desktop({"--trust", phone_print});
  test::NetSide phone(std::make_unique<WebSocketClientTransport>(), config);
  phone.layer().set_network_address("127.0.0.1:" + web_port_);
  ASSERT_TRUE(phone.layer().start_client());
  // This phone's player objects are not the program's; being welcomed is what counts here.
  EXPECT_TRUE(phone.pump_until([&] { return phone.layer().is_client_connected(); }, 20.0));
  EXPECT_TRUE(phone.pump_until(
      [&] {
        return test::read_file(dir_ / "desktop.log").find("is the trusted phone") !=
               std::string::npos;
      },
      10.0))
      << test::read_file(dir_ / "desktop.log");
  phone.layer().stop_client();
  EXPECT_TRUE(test::wait_for_file_text(dir_ / "desktop.log", "connection 1 closed",
                                       std::chrono::seconds(10)))
      << test::read_file(dir_ / "desktop.log");
}

TEST_F(WebPageTest, AWebRootWithoutAPageIsRefusedSayingWhatToGive) {
  std::string output;
  test::ChildProcess desktop(test::tiltaim_binary(),
                             {"desktop", "--headless", "--prefs", (dir_ / "d.prefs").string(),
                              "--web-root", dir_.path().string(), "--run-for", "5"},
                             dir_ / "out");
  EXPECT_EQ(desktop.wait_exit(std::chrono::seconds(10)), 2);
  EXPECT_NE(desktop.output().find("no index.html in it"), std::string::npos) << desktop.output();
}

}  // namespace
}  // namespace tiltaim
