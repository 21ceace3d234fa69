// The desktop window's pairing on the program's real scenes: "Pair a phone" opens the dialog
// with its countdown and "Stop pairing" closes it; the phones the desktop does not trust that
// ask meanwhile are listed with their names, addresses, fingerprints and codes; Pair and
// Refuse, clicked where a user clicks them, answer their own row's request; a press just after
// the list changed, or given to a request that another one replaced, answers nothing.

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/net/same_pairing_request.h"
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

  // Boots the desktop and opens pairing as a user does, with "Pair a phone".
  void boot_and_open() {
    ASSERT_NO_FATAL_FAILURE(boot_desktop());
    ASSERT_FALSE(get("PairingDialog").active_self()) << "hidden while pairing is closed";
    click("ConnectionCard/ServerState/PairAPhone");
    ASSERT_TRUE(network_.pairing_open());
    ASSERT_TRUE(get("PairingDialog").active_self());
  }
  // A phone from `from` that asks to pair: handshake done, waiting for the user, the dialog
  // showing it for longer than its settling time.
  FakePhone& asking_phone(const std::string& from = "10.0.0.1",
                          const std::string& name = "raw test peer") {
    const size_t before = network_.pairing_requests().size();
    phones_.push_back(
        std::make_unique<FakePhone>(wire_, network_.server_port(), nullptr, from, name));
    for (int i = 0; i < 20 && network_.pairing_requests().size() == before; ++i) frame();
    EXPECT_EQ(network_.pairing_requests().size(), before + 1);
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
  std::string row(int n) { return "PairingDialog/Card/Request" + std::to_string(n); }

  RememberingTrust trust_;
};

TEST_F(PairingDialog, PairAPhoneOpensItWithACountdownAndStopPairingClosesIt) {
  double now_s = 1000.0;
  network_.config().clock_s = [&] { return now_s; };
  ASSERT_NO_FATAL_FAILURE(boot_and_open());
  EXPECT_TRUE(get("PairingDialog/Card/Empty").active_self()) << "nobody asks yet";
  EXPECT_FALSE(get(row(1)).active_self());
  const std::string status = text_of("PairingDialog/Card/Status");
  EXPECT_EQ(status.rfind("Pairing closes in 2:00.", 0), 0u) << status;
  now_s += 1.5;
  frame();
  EXPECT_EQ(text_of("PairingDialog/Card/Status").rfind("Pairing closes in 1:59.", 0), 0u);

  asking_phone();
  EXPECT_FALSE(get("PairingDialog/Card/Empty").active_self());
  EXPECT_TRUE(get(row(1)).active_self());
  click("PairingDialog/Card/StopPairing");
  EXPECT_FALSE(network_.pairing_open());
  EXPECT_TRUE(network_.pairing_requests().empty()) << "the phone waiting is told";
  EXPECT_FALSE(get("PairingDialog").active_self());
  EXPECT_TRUE(trust_.remembered.empty());
  network_.stop_server();
  network_.config().clock_s = nullptr;
}

TEST_F(PairingDialog, RequestsAreListedAndPairAnswersItsOwnRowThenPairingCloses) {
  ASSERT_NO_FATAL_FAILURE(boot_and_open());
  asking_phone("10.0.0.1", "Ann's phone");
  FakePhone& second = asking_phone("10.0.0.2", "vm");
  asking_phone("10.0.0.3", "vm");
  const std::vector<PairingRequest> listed = network_.pairing_requests();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(text_of(row(1) + "/Name"), "Ann's phone");
  // Two phones called alike are told apart by their fingerprints' first digits.
  for (int i : {1, 2}) {
    const std::string fp = listed[static_cast<size_t>(i)].fingerprint;
    EXPECT_EQ(text_of(row(i + 1) + "/Name"),
              "vm (" + fp.substr(0, 4) + " " + fp.substr(4, 4) + ")");
    EXPECT_EQ(text_of(row(i + 1) + "/Where"),
              "10.0.0." + std::to_string(i + 1) + "  \u00b7  key " + short_fingerprint(fp));
    EXPECT_EQ(text_of(row(i + 1) + "/Code"),
              UIPairingDialog::CodeText(listed[static_cast<size_t>(i)].code));
  }
  EXPECT_FALSE(get(row(4)).active_self());

  click(row(2) + "/Pair");
  for (int i = 0; i < 10 && !second.progress(); ++i) frame();
  EXPECT_NE(second.own, 0u);
  EXPECT_EQ(trust_.remembered, std::vector<std::string>{listed[1].fingerprint});
  EXPECT_FALSE(network_.pairing_open()) << "pairing closes once a phone was paired";
  EXPECT_TRUE(network_.pairing_requests().empty());
  EXPECT_FALSE(get("PairingDialog").active_self());
  EXPECT_EQ(phones_[0]->own, 0u);
  EXPECT_EQ(phones_[2]->own, 0u);
}

TEST_F(PairingDialog, RefuseSendsThatPhoneAwayAndAPressJustAfterTheListChangedIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(boot_and_open());
  asking_phone("10.0.0.1");
  asking_phone("10.0.0.2");
  const PairingRequest kept = network_.pairing_requests()[1];
  LogCapture log;
  // Refuse in row 1, then at once Pair in row 1, where the second request has just moved up.
  const double t = runtime().time().unscaled_time_s;
  script(std::to_string(t + 0.05) + " touch down " + at(row(1) + "/Refuse") + "\n" +
         std::to_string(t + 0.1) + " touch up\n" + std::to_string(t + 0.3) + " touch down " +
         at(row(1) + "/Pair") + "\n" + std::to_string(t + 0.35) + " touch up\n");
  run_until(t + 0.4);
  ASSERT_EQ(network_.pairing_requests().size(), 1u);
  EXPECT_TRUE(same_pairing_request(network_.pairing_requests()[0], kept));
  EXPECT_EQ(log.count_containing(LogLevel::Info, "pair ignored: the list had just changed"), 1);
  EXPECT_NE(text_of("PairingDialog/Card/Status").find("The list just changed"), std::string::npos);
  EXPECT_TRUE(trust_.remembered.empty());
  settle();
  EXPECT_EQ(text_of("PairingDialog/Card/Status").find("The list just changed"), std::string::npos);

  // The refused phone's address may not ask again while pairing is open.
  phones_.push_back(
      std::make_unique<FakePhone>(wire_, network_.server_port(), nullptr, "10.0.0.1"));
  frames(10);
  EXPECT_EQ(network_.pairing_requests().size(), 1u);
}

TEST_F(PairingDialog, APressJustAfterItOpensIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  network_.open_pairing();
  phones_.push_back(
      std::make_unique<FakePhone>(wire_, network_.server_port(), nullptr, "10.0.0.1"));
  for (int i = 0; i < 20 && network_.pairing_requests().empty(); ++i) frame();
  ASSERT_TRUE(get(row(1)).active_self());
  LogCapture log;
  click(row(1) + "/Pair");  // 0.1 s after it opened, aimed at what was there before
  EXPECT_TRUE(network_.pairing_request());
  EXPECT_EQ(log.count_containing(LogLevel::Info, "pair ignored: the list had just changed"), 1);
  settle();
  click(row(1) + "/Pair");
  EXPECT_FALSE(network_.pairing_request());
  EXPECT_EQ(trust_.remembered.size(), 1u);
}

// The swap: the user reads the code of their phone; that request ends and another phone's
// takes its place in one network service. Pair, pressed for the first, accepts nothing:
// neither in the frame of the swap (before the dialog could show the new one) nor just after
// (the list has just changed, and the dialog says so); the other phone is never trusted and
// nothing of it is taken. The same holds with other requests listed beside it.
TEST_F(PairingDialog, AnAcceptGivenToARequestThatWasReplacedAcceptsNothing) {
  ASSERT_NO_FATAL_FAILURE(boot_and_open());
  FakePhone& first = asking_phone("10.0.0.1");
  asking_phone("10.0.0.2");
  const PairingRequest read = network_.pairing_requests()[0];

  phones_.push_back(
      std::make_unique<FakePhone>(wire_, network_.server_port(), nullptr, "10.0.0.1"));
  FakePhone& other = *phones_.back();
  other.progress();       // its hello
  network_.service(0.0);  // the desktop's handshake message to it
  first.leave();          // the first request ends...
  other.peer.service();   // ...and the other's last handshake message follows at once
  network_.service(0.0);  // both in one service: no frame sees the desktop without it
  const std::vector<PairingRequest> swapped = network_.pairing_requests();
  ASSERT_EQ(swapped.size(), 2u) << "the other phone asks";
  ASSERT_NE(swapped[1].connection, read.connection);

  LogCapture log;
  dialog().ButtonAccept(0);  // pressed in that frame, before the dialog showed the new list
  EXPECT_EQ(log.count_containing(LogLevel::Info, "no longer waiting"), 1);
  frame();
  EXPECT_NE(text_of("PairingDialog/Card/Status").find("The list just changed"), std::string::npos);
  for (int n : {1, 2}) EXPECT_NE(text_of(row(n) + "/Code"), UIPairingDialog::CodeText(read.code));
  click(row(2) + "/Pair");  // pressed just after, where the new one now shows
  EXPECT_EQ(log.count_containing(LogLevel::Info, "pair ignored: the list had just changed"), 1);
  frames(5);
  EXPECT_EQ(network_.pairing_requests().size(), 2u) << "each still waits for its own answer";
  EXPECT_TRUE(trust_.remembered.empty());
  EXPECT_EQ(other.own, 0u);
  EXPECT_EQ(network_.stats().unpaired, 0u);

  // Read afresh and answered, the other request is the one answered.
  settle();
  click(row(2) + "/Refuse");
  ASSERT_EQ(network_.pairing_requests().size(), 1u);
  EXPECT_NE(network_.pairing_requests()[0].connection, swapped[1].connection);
  EXPECT_TRUE(trust_.remembered.empty());
}

// A script that names the code (or the phone's fingerprint) answers only the request that has
// it, among those listed; one that names none answers the oldest, as automation that trusts
// anyone means to. Pairing opens and closes by script as well.
TEST_F(PairingDialog, AScriptAnswersOnlyTheRequestWhoseCodeItNames) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  ASSERT_TRUE(Operations::instance().call("Pairing.Open", "30"));
  EXPECT_NEAR(network_.pairing_left_s(), 30.0, 0.5);
  asking_phone("10.0.0.1");
  asking_phone("10.0.0.2");
  const PairingRequest second = network_.pairing_requests()[1];
  std::string other = "000000";
  for (const PairingRequest& r : network_.pairing_requests())
    if (r.code == other) other = "111111";
  const VoidResult wrong = Operations::instance().call("Pairing.Accept", other);
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().message.find("none of the 2 pairing requests"), std::string::npos)
      << wrong.error().message;
  EXPECT_EQ(network_.pairing_requests().size(), 2u) << "nothing was answered";
  const VoidResult right = Operations::instance().call(
      "Pairing.Accept", second.code.substr(0, 3) + " " + second.code.substr(3));
  ASSERT_TRUE(right) << right.error().message;
  EXPECT_EQ(trust_.remembered, std::vector<std::string>{second.fingerprint});
  EXPECT_FALSE(network_.pairing_open());

  ASSERT_TRUE(Operations::instance().call("Pairing.Open", std::nullopt));
  EXPECT_NEAR(network_.pairing_left_s(), network_.config().pairing_window_s, 0.5);
  asking_phone("10.0.0.3");
  EXPECT_TRUE(Operations::instance().call("Pairing.Refuse", std::nullopt));
  EXPECT_FALSE(network_.pairing_request());
  EXPECT_EQ(trust_.remembered.size(), 1u);
  ASSERT_TRUE(Operations::instance().call("Pairing.Close", std::nullopt));
  EXPECT_FALSE(network_.pairing_open());
}

}  // namespace
}  // namespace tiltaim::test
