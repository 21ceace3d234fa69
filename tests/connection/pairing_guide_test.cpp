// The phone's guide while the desktop asks its user to pair: the "waiting for the desktop to
// accept" panel with the code the desktop shows, until the user answers.
#include <gtest/gtest.h>

#include "connection_fixture.h"
#include "core/ui/text.h"

namespace tiltaim {
namespace {

// A desktop that knows no phone.
class TrustNobody final : public PeerTrust {
 public:
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Unknown;
  }
  void remember(std::string_view, std::string_view) override {}
};

class PairingGuide : public test::ConnectionFixture {
 protected:
  PairingGuide() {
    remote_.config().trust = &nobody_;
    remote_.config().pairing_window_at_start_s = 120.0;
  }
  TrustNobody nobody_;
};

TEST_F(PairingGuide, ThePhoneWaitsShowingTheDesktopsCodeUntilTheUserAccepts) {
  ASSERT_NO_FATAL_FAILURE(boot_phone_with_desktop());
  discovery_.hear("127.0.0.1", "Desk");
  frames(1);
  PersonalNetworkManager::Connect("127.0.0.1");
  for (int i = 0; i < 20 && !remote_.pairing_request(); ++i) frames(1);
  const auto request = remote_.pairing_request();
  ASSERT_TRUE(request);
  frames(2);
  ASSERT_NE(browser(), nullptr);
  EXPECT_EQ(browser()->CurrentTutorialState(), TutorialState::WaitingForAccept);
  GameObject* panel = browser()->_tutorialPanelWaitingForAccept.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->active_self());
  const std::string text = browser()->_pairingCodeText->text;
  EXPECT_NE(text.find(request->code.substr(0, 3) + " " + request->code.substr(3)),
            std::string::npos)
      << text;
  EXPECT_FALSE(local_.is_client_connected());

  ASSERT_TRUE(remote_.accept_pairing(request->connection));
  frames(3);
  EXPECT_TRUE(local_.is_client_connected());
  EXPECT_TRUE(local_.pairing_code().empty());
}

TEST_F(PairingGuide, ARefusalBringsTheGuideBackToTheDesktopsItHeard) {
  ASSERT_NO_FATAL_FAILURE(boot_phone_with_desktop());
  discovery_.hear("127.0.0.1", "Desk");
  frames(1);
  PersonalNetworkManager::Connect("127.0.0.1");
  for (int i = 0; i < 20 && !remote_.pairing_request(); ++i) frames(1);
  ASSERT_TRUE(remote_.pairing_request());
  ASSERT_TRUE(remote_.refuse_pairing(remote_.pairing_request()->connection));
  frames(3);
  EXPECT_FALSE(local_.active());
  // A failed attempt starts listening afresh (AutoRejoin counts only what is heard after it):
  // the desktop's next announcement lists it again.
  discovery_.hear("127.0.0.1", "Desk");
  frames(1);
  EXPECT_EQ(browser()->CurrentTutorialState(), TutorialState::ServerFound);
}

}  // namespace
}  // namespace tiltaim
