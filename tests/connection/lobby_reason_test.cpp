// Why the phone is back in its lobby: each way a connection or an attempt ends that a person
// must hear about shows its reason on the lobby's status line, and the line keeps saying it,
// through the phone's own tries again, until the user's next action (a tap to connect).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "connection/network_re_connect.h"
#include "connection_fixture.h"
#include "core/ui/text.h"

namespace tiltaim {
namespace {

using Manager = PersonalNetworkManager;

// A desktop that knows no phone: every phone must be paired.
class TrustNobody final : public PeerTrust {
 public:
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Unknown;
  }
  void remember(std::string_view, std::string_view) override {}
};

// A phone that paired with a desktop of this name under another key.
class KnowsAnotherKey final : public PeerTrust {
 public:
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::KeyChanged;
  }
  void remember(std::string_view, std::string_view) override {}
};

class LobbyReason;

struct ReasonCase {
  const char* name;
  ClientStopReason reason;
  // A piece of the sentence the lobby shows.
  const char* says;
  // Makes the connection or attempt end this way; the phone is then in the lobby.
  void (*happen)(LobbyReason&);
};

void PrintTo(const ReasonCase& c, std::ostream* os) {
  *os << c.name;
}

class LobbyReason : public test::ConnectionFixture,
                    public ::testing::WithParamInterface<ReasonCase> {
 public:
  // The cases below set the scene up through these.
  using ConnectionFixture::boot_phone_with_desktop;
  using ConnectionFixture::local_;
  using ConnectionFixture::remote_;
  using ConnectionFixture::rt_;

  // The phone asks the desktop (the other side, already serving) to connect.
  void tap_to_connect() {
    discovery_.hear("127.0.0.1", "Desk");
    Manager::Connect("127.0.0.1");
    frames(1);
  }
  // Frames until `done` holds, for at most 10 s of real time (a pairing deadline is counted in
  // real time).
  void run_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < give_up) frames(1);
    ASSERT_TRUE(done());
  }
  void run_until_stopped() {
    ASSERT_NO_FATAL_FAILURE(run_until([this] { return local_.active(); }));
    ASSERT_NO_FATAL_FAILURE(run_until([this] { return !local_.active(); }));
    frames(1);  // the lobby sees it end
  }
  void wait_for_pairing_request() {
    ASSERT_NO_FATAL_FAILURE(run_until([this] { return remote_.pairing_request().has_value(); }));
  }
  std::string status() const {
    const NetworkReConnect* reconnect = rt_.find_first_active<NetworkReConnect>();
    const Text* text = reconnect ? reconnect->_statusText.get() : nullptr;
    return text ? text->text : "(no status line)";
  }

  TrustNobody nobody_;
  KnowsAnotherKey another_key_;
};

void refused_by_the_user(LobbyReason& t) {
  t.remote_.config().trust = &t.nobody_;
  t.remote_.config().pairing_window_at_start_s = 120.0;
  ASSERT_NO_FATAL_FAILURE(t.boot_phone_with_desktop());
  t.tap_to_connect();
  ASSERT_NO_FATAL_FAILURE(t.wait_for_pairing_request());
  ASSERT_TRUE(t.remote_.refuse_pairing(t.remote_.pairing_request()->connection));
  ASSERT_NO_FATAL_FAILURE(t.run_until_stopped());
}

void nobody_answers(LobbyReason& t) {
  t.remote_.config().trust = &t.nobody_;
  t.remote_.config().pairing_timeout_s = 0.2;
  t.remote_.config().pairing_window_at_start_s = 120.0;
  ASSERT_NO_FATAL_FAILURE(t.boot_phone_with_desktop());
  t.tap_to_connect();
  ASSERT_NO_FATAL_FAILURE(t.run_until_stopped());
}

// An unknown phone while the desktop's user has not opened pairing.
void pairing_not_open(LobbyReason& t) {
  t.remote_.config().trust = &t.nobody_;
  ASSERT_NO_FATAL_FAILURE(t.boot_phone_with_desktop());
  t.tap_to_connect();
  ASSERT_NO_FATAL_FAILURE(t.run_until_stopped());
}

void desktop_gone(LobbyReason& t) {
  ASSERT_NO_FATAL_FAILURE(t.boot_phone_with_desktop());
  t.tap_to_connect();
  ASSERT_NO_FATAL_FAILURE(t.run_until([&] { return t.rt_.active_scene() == kSceneGame; }));
  t.remote_.stop_server();
  // Back in the lobby, the phone reconnects once and nobody answers.
  ASSERT_NO_FATAL_FAILURE(t.run_until([&] { return t.rt_.active_scene() == kSceneLobby; }));
  ASSERT_NO_FATAL_FAILURE(t.run_until_stopped());
}

void server_full(LobbyReason& t) {
  t.remote_.config().max_connections = 0;
  ASSERT_NO_FATAL_FAILURE(t.boot_phone_with_desktop());
  t.tap_to_connect();
  ASSERT_NO_FATAL_FAILURE(t.run_until_stopped());
}

void another_version(LobbyReason& t) {
  t.remote_.config().protocol_version += 1;
  ASSERT_NO_FATAL_FAILURE(t.boot_phone_with_desktop());
  t.tap_to_connect();
  ASSERT_NO_FATAL_FAILURE(t.run_until_stopped());
}

void key_changed(LobbyReason& t) {
  t.local_.config().trust = &t.another_key_;
  ASSERT_NO_FATAL_FAILURE(t.boot_phone_with_desktop());
  t.tap_to_connect();
  ASSERT_NO_FATAL_FAILURE(t.run_until_stopped());
}

TEST_P(LobbyReason, ShowsUntilTheNextTapToConnect) {
  const ReasonCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.happen(*this));
  EXPECT_EQ(rt_.active_scene(), kSceneLobby);
  // A desktop gone is last seen as nobody answering the phone's reconnection.
  if (c.reason != ClientStopReason::ServerClosed) {
    EXPECT_EQ(local_.last_client_stop(), c.reason);
  }
  EXPECT_NE(status().find(c.says), std::string::npos) << status();

  // Still said 3 s later, through any tries again the phone makes by itself meanwhile.
  for (int i = 0; i < 150; ++i) {
    frames(1);
    ASSERT_NE(status().find(c.says), std::string::npos) << "after " << i << " frames: " << status();
  }

  // The user's next action: the line no longer says why the one before failed.
  if (local_.active()) {
    ASSERT_NO_FATAL_FAILURE(run_until([this] { return !local_.active(); }));
  }
  frames(1);
  remote_.stop_server();
  remote_.config() = other_side_config();
  ASSERT_TRUE(remote_.start_server());
  local_.config().trust = &test::trust_everyone();
  local_.config().port = remote_.server_port();
  tap_to_connect();
  EXPECT_EQ(status().find(c.says), std::string::npos) << status();
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, LobbyReason,
    ::testing::Values(ReasonCase{"RefusedByTheUser", ClientStopReason::PairingRefused,
                                 "refused this phone", refused_by_the_user},
                      ReasonCase{"NobodyAnswered", ClientStopReason::PairingTimedOut,
                                 "Nobody answered", nobody_answers},
                      ReasonCase{"PairingNotOpen", ClientStopReason::PairingClosed,
                                 "press \"Pair a phone\" on the computer", pairing_not_open},
                      ReasonCase{"DesktopGone", ClientStopReason::ServerClosed,
                                 "closed the connection", desktop_gone},
                      ReasonCase{"ServerFull", ClientStopReason::ServerFull,
                                 "as many phones as it can", server_full},
                      ReasonCase{"VersionMismatch", ClientStopReason::VersionMismatch,
                                 "another version of tiltaim", another_version},
                      ReasonCase{"KeyChanged", ClientStopReason::KeyChanged, "another key",
                                 key_changed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tiltaim
