// The desktop window's pairing dialog on the program's real scenes: a phone the desktop does not
// trust opens it with the phone's name, fingerprint and code; Accept and Refuse, clicked where a
// user clicks them, answer that request; it closes whenever the request ends; a press just after
// it changed, or given to a request that another one replaced, answers nothing.

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/operations.h"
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

  // A phone that asks to pair: handshake done, waiting for the user, the dialog showing it
  // for longer than its settling time.
  FakePhone& asking_phone() {
    phones_.push_back(std::make_unique<FakePhone>(wire_, network_.server_port()));
    for (int i = 0; i < 20 && !network_.pairing_request(); ++i) frame();
    EXPECT_TRUE(network_.pairing_request());
    frame();
    settle();
    return *phones_.back();
  }
  void settle() { run_until(runtime().time().unscaled_time_s + UIPairingDialog::kSettle_s); }
  UIPairingDialog& dialog() { return *runtime().find_first_active<UIPairingDialog>(); }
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

TEST_F(PairingDialog, APressJustAfterItOpensIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  phones_.push_back(std::make_unique<FakePhone>(wire_, network_.server_port()));
  for (int i = 0; i < 20 && !get("PairingDialog").active_self(); ++i) frame();
  ASSERT_TRUE(get("PairingDialog").active_self());
  LogCapture log;
  click("PairingDialog/Card/Accept");  // 0.1 s after it opened, aimed at what was there before
  EXPECT_TRUE(network_.pairing_request());
  EXPECT_EQ(log.count_containing(LogLevel::Info, "accept ignored: the dialog had just changed"), 1);
  settle();
  click("PairingDialog/Card/Accept");
  EXPECT_FALSE(network_.pairing_request());
  EXPECT_EQ(trust_.remembered.size(), 1u);
}

// The swap: the user reads the code of their phone; that request ends and another phone's
// takes its place in one network service. Accept, pressed for the first, accepts nothing:
// neither in the frame of the swap (before the dialog could show the new one) nor just after
// (the dialog has just changed, and says it is another request); the other phone is never
// trusted and nothing of it is taken.
TEST_F(PairingDialog, AnAcceptGivenToARequestThatWasReplacedAcceptsNothing) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  FakePhone& first = asking_phone();
  const PairingRequest read = *network_.pairing_request();

  phones_.push_back(std::make_unique<FakePhone>(wire_, network_.server_port()));
  FakePhone& other = *phones_.back();
  other.progress();       // its hello
  network_.service(0.0);  // the desktop's handshake message to it
  first.leave();          // the first request ends...
  other.peer.service();   // ...and the other's last handshake message follows at once
  network_.service(0.0);  // both in one service: no frame sees the desktop without a request
  const auto swapped = network_.pairing_request();
  ASSERT_TRUE(swapped) << "the other phone asks";
  ASSERT_NE(swapped->connection, read.connection);

  LogCapture log;
  dialog().ButtonAccept();  // pressed in that frame, before the dialog showed the new request
  EXPECT_EQ(log.count_containing(LogLevel::Info, "no longer waiting"), 1);
  frame();
  EXPECT_EQ(text_of("PairingDialog/Card/Title"), UIPairingDialog::kReplacedTitle)
      << "shown afresh, saying it is another request";
  EXPECT_NE(text_of("PairingDialog/Card/Code"), UIPairingDialog::CodeText(read.code));
  click("PairingDialog/Card/Accept");  // pressed just after, for the code read before
  EXPECT_EQ(log.count_containing(LogLevel::Info, "accept ignored: the dialog had just changed"), 1);
  frames(5);
  EXPECT_TRUE(network_.pairing_request()) << "still waiting for an answer of its own";
  EXPECT_TRUE(trust_.remembered.empty());
  EXPECT_EQ(other.own, 0u);
  EXPECT_EQ(network_.stats().unpaired, 0u);

  // Read afresh and answered, the other request is the one answered.
  settle();
  click("PairingDialog/Card/Refuse");
  EXPECT_FALSE(network_.pairing_request());
  EXPECT_TRUE(trust_.remembered.empty());
}

// A script that names the code (or the phone's fingerprint) answers only the request that has
// it; one that names none answers whichever waits, as automation that trusts anyone means to.
TEST_F(PairingDialog, AScriptAnswersOnlyTheRequestWhoseCodeItNames) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  asking_phone();
  const PairingRequest request = *network_.pairing_request();
  const std::string other = request.code == "000000" ? "111111" : "000000";
  const VoidResult wrong = Operations::instance().call("Pairing.Accept", other);
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().message.find("has another code and fingerprint"), std::string::npos)
      << wrong.error().message;
  EXPECT_TRUE(network_.pairing_request()) << "nothing was answered";
  const VoidResult right = Operations::instance().call(
      "Pairing.Accept", request.code.substr(0, 3) + " " + request.code.substr(3));
  ASSERT_TRUE(right) << right.error().message;
  EXPECT_EQ(trust_.remembered, std::vector<std::string>{request.fingerprint});

  asking_phone();
  EXPECT_TRUE(Operations::instance().call("Pairing.Refuse", std::nullopt));
  EXPECT_FALSE(network_.pairing_request());
  EXPECT_EQ(trust_.remembered.size(), 1u);
}

}  // namespace
}  // namespace tiltaim::test
