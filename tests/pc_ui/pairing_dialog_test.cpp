// The desktop window's pairing dialog on the program's real scenes: a phone the desktop does not
// trust opens it with the phone's name, fingerprint and code; Accept and Refuse, clicked where a
// user clicks them, answer that request; it closes whenever the request ends.

#include <gtest/gtest.h>

#include "core/net/fingerprint.h"
#include "core/ui/text.h"
#include "desktop_app_fixture.h"
#include "pc_ui/ui_pairing_dialog.h"

namespace tiltaim::test {
namespace {

// Trusts what it was told to remember, nothing else.
class RememberingTrust final : public PeerTrust {
 public:
  std::vector<std::string> remembered;
  TrustVerdict check(std::string_view, std::string_view fingerprint) const override {
    for (const auto& f : remembered)
      if (f == fingerprint) return TrustVerdict::Trusted;
    return TrustVerdict::Unknown;
  }
  void remember(std::string_view, std::string_view fingerprint) override {
    remembered.emplace_back(fingerprint);
  }
};

class PairingDialog : public DesktopApp {
 protected:
  PairingDialog() { network_.config().trust = &trust_; }

  // A phone that asks to pair: handshake done, waiting for the user.
  FakePhone& asking_phone() {
    phones_.push_back(std::make_unique<FakePhone>(wire_, network_.server_port()));
    for (int i = 0; i < 20 && !network_.pairing_request(); ++i) frame();
    EXPECT_TRUE(network_.pairing_request());
    frame();
    return *phones_.back();
  }
  // Clicks the named widget with a touch, as the user's pointer does.
  void click(const std::string& name) {
    const double t = runtime().time().unscaled_time_s;
    script(std::to_string(t + 0.05) + " touch down " + at(name) + "\n" + std::to_string(t + 0.1) +
           " touch up\n");
    run_until(t + 0.2);
  }
  std::string text_of(const std::string& name) { return get(name).get_component<Text>()->text; }

  RememberingTrust trust_;
};

TEST_F(PairingDialog, AnUnknownPhoneOpensItAndAcceptLetsThePhoneIn) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  EXPECT_FALSE(get("PairingDialog").active_self()) << "hidden while nobody asks";
  FakePhone& phone = asking_phone();
  const auto request = network_.pairing_request();
  ASSERT_TRUE(request);
  EXPECT_TRUE(get("PairingDialog").active_in_hierarchy());
  EXPECT_EQ(text_of("PairingDialog/Card/Code"),
            request->code.substr(0, 3) + " " + request->code.substr(3));
  const std::string asks = text_of("PairingDialog/Card/Request");
  EXPECT_NE(asks.find("\"" + request->name + "\""), std::string::npos) << asks;
  EXPECT_NE(asks.find(short_fingerprint(request->fingerprint)), std::string::npos) << asks;
  EXPECT_EQ(phone.own, 0u) << "nothing of its own while it waits";

  click("PairingDialog/Card/Accept");
  for (int i = 0; i < 10 && !phone.progress(); ++i) frame();
  EXPECT_NE(phone.own, 0u);
  EXPECT_FALSE(network_.pairing_request());
  EXPECT_EQ(trust_.remembered, std::vector<std::string>{request->fingerprint});
  EXPECT_FALSE(get("PairingDialog").active_self());
}

TEST_F(PairingDialog, RefuseSendsThePhoneAwayAndARequestThatEndsElsewhereClosesIt) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  asking_phone();
  click("PairingDialog/Card/Refuse");
  EXPECT_FALSE(network_.pairing_request());
  EXPECT_FALSE(get("PairingDialog").active_self());
  EXPECT_TRUE(trust_.remembered.empty());

  // Another phone asks; the request ends without the dialog (its phone leaves).
  FakePhone& second = asking_phone();
  EXPECT_TRUE(get("PairingDialog").active_self());
  second.leave();
  for (int i = 0; i < 20 && network_.pairing_request(); ++i) frame();
  frame();
  EXPECT_FALSE(get("PairingDialog").active_self());
}

}  // namespace
}  // namespace tiltaim::test
