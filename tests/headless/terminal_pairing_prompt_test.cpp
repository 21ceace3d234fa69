// The headless desktop's pairing prompt, fed through a pipe: "pair" opens pairing; it lists the
// requests waiting without their codes, the six digits a phone shows accept that phone's request
// among the listed ones, "n" refuses them, anything else refuses nothing and asks again, an
// answer after the request went away changes nothing, and an answer typed for a request that
// another one replaced answers neither.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/log.h"
#include "network/net_side.h"
#include "platform/headless/terminal_pairing_prompt.h"
#include "platform/loopback/loopback_transport.h"
#include "support/process.h"

namespace tiltaim::test {
namespace {

class AskEveryTime final : public PeerTrust {
 public:
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Unknown;
  }
  void remember(std::string_view, std::string_view) override { ++remembered; }
  int remembered = 0;
};

class TerminalPrompt : public ::testing::Test {
 protected:
  TerminalPrompt() {
    EXPECT_EQ(::pipe(pipe_), 0);
    out_ = std::tmpfile();
    NetworkConfig config = test_network_config();
    desktop_ = std::make_unique<NetSide>(std::make_unique<LoopbackTransport>(wire_),
                                         with_test_security(config, &desktop_trust_, "DESK"));
    EXPECT_TRUE(desktop_->layer().start_server());
    desktop_->layer().open_pairing();
    prompt_ = std::make_unique<TerminalPairingPrompt>(desktop_->layer(), pipe_[0], out_);
  }
  ~TerminalPrompt() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    std::fclose(out_);
  }

  // A phone named `name` that starts asking (not serviced: the caller moves it on).
  static std::unique_ptr<NetSide> phone_asking(LoopbackNetwork& wire, std::uint16_t port,
                                               const char* name, const char* from = "0.0.0.0") {
    NetworkConfig config = test_network_config();
    config.source_address = from;
    auto phone = std::make_unique<NetSide>(std::make_unique<LoopbackTransport>(wire),
                                           with_test_security(config, &trust_everyone(), name));
    phone->layer().set_network_address("127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(phone->layer().start_client());
    return phone;
  }
  NetSide& ask() {
    phone_ = phone_asking(wire_, desktop_->layer().server_port(), "Ann");
    frames();
    return *phone_;
  }
  std::string code() const { return desktop_->layer().pairing_request()->code; }
  void frames() {
    for (int i = 0; i < 6; ++i) {
      desktop_->frame(0.0);
      if (phone_) phone_->frame(0.0);
      prompt_->poll();
    }
  }
  void type(const char* line) { ASSERT_GT(::write(pipe_[1], line, std::strlen(line)), 0); }
  std::string shown() {
    std::fflush(out_);
    std::rewind(out_);
    std::string text;
    for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  LogCapture log_;
  int pipe_[2] = {-1, -1};
  std::FILE* out_ = nullptr;
  LoopbackNetwork wire_;
  AskEveryTime desktop_trust_;
  std::unique_ptr<NetSide> desktop_;
  std::unique_ptr<NetSide> phone_;
  std::unique_ptr<TerminalPairingPrompt> prompt_;
};

TEST_F(TerminalPrompt, ShowsTheRequestOnceAndTheCodeOfThePhoneAcceptsIt) {
  NetSide& phone = ask();
  const std::string shown_code = code();
  frames();
  const std::string text = shown();
  EXPECT_EQ(count_of(text, "asks to pair with this desktop"), 1);
  EXPECT_NE(text.find("1. Phone \"Ann\" at loopback"), std::string::npos) << text;
  EXPECT_NE(text.find("Type the six digits that your phone shows"), std::string::npos);
  EXPECT_EQ(text.find(shown_code), std::string::npos) << "read from the phone, not copied";

  // Neither "y", an empty line nor another code answers: the request still waits and is asked
  // again.
  const std::string other = shown_code == "000000" ? "111111" : "000000";
  for (const std::string& line : {std::string("y\n"), other + "\n", std::string("\n")}) {
    type(line.c_str());
    frames();
    EXPECT_TRUE(desktop_->layer().pairing_request()) << line;
  }
  EXPECT_EQ(count_of(shown(), "Type the six digits that your phone shows"), 4);
  EXPECT_NE(shown().find("takes the code, not y"), std::string::npos);
  EXPECT_NE(shown().find("not the code of a phone listed (nothing was refused)"),
            std::string::npos);

  // Grouped as the phone shows it ("123 456").
  type((" " + shown_code.substr(0, 3) + " " + shown_code.substr(3) + "\n").c_str());
  frames();
  EXPECT_EQ(desktop_trust_.remembered, 1);
  EXPECT_TRUE(phone.layer().is_client_connected());
}

TEST_F(TerminalPrompt, NoRefusesAndALateAnswerChangesNothing) {
  for (const char* refusal : {"no\n", "n\n"}) {
    desktop_->layer().config().pairing_retry_wait_s = 0.0;
    // A window of its own each time: its address was refused in the one before.
    desktop_->layer().close_pairing();
    desktop_->layer().open_pairing();
    NetSide& phone = ask();
    const std::string asked = code();
    type(refusal);
    frames();
    EXPECT_FALSE(phone.layer().active()) << refusal;
    type((asked + "\n").c_str());  // nothing is asked any more
    frames();
    EXPECT_EQ(desktop_trust_.remembered, 0) << refusal;
  }

  desktop_->layer().close_pairing();
  desktop_->layer().open_pairing();
  NetSide& again = ask();
  const std::string asked = code();
  again.layer().stop_client();  // the phone leaves before the user answers
  frames();
  type((asked + "\n").c_str());
  frames();
  EXPECT_EQ(desktop_trust_.remembered, 0);
  EXPECT_NE(shown().find("no longer waiting"), std::string::npos);
}

// The swap: while the person reads the code of their phone, that request ends and another
// phone with the same name takes its place in the same moment. The code they type answers
// neither: the new request is shown afresh and stays unanswered, and the code of the first
// phone does not accept it when typed again.
TEST_F(TerminalPrompt, ACodeTypedForARequestThatWasReplacedAcceptsNothing) {
  NetSide& ann = ask();
  const ConnectionId first = desktop_->layer().pairing_request()->connection;
  const std::string ann_code = code();
  type((ann_code + "\n").c_str());  // typed, not read yet

  // The other phone's handshake ends right after Ann's request did, in one network service,
  // so no frame ever sees the desktop without a request.
  auto other = phone_asking(wire_, desktop_->layer().server_port(), "Ann");
  other->frame(0.0);     // its hello
  desktop_->frame(0.0);  // the desktop's handshake message to it
  ann.layer().stop_client();
  other->frame(0.0);  // its last handshake message, after Ann's leaving
  desktop_->frame(0.0);
  const auto now = desktop_->layer().pairing_request();
  ASSERT_TRUE(now) << "the other phone asks";
  ASSERT_NE(now->connection, first);

  prompt_->poll();
  EXPECT_TRUE(desktop_->layer().pairing_request()) << "neither accepted nor refused";
  EXPECT_NE(shown().find("That answer was for a request that has ended"), std::string::npos);
  EXPECT_NE(shown().find("The list of phones asking changed"), std::string::npos);
  EXPECT_EQ(count_of(shown(), "asks to pair with this desktop"), 2) << "shown afresh";
  type((ann_code + "\n").c_str());
  for (int i = 0; i < 6; ++i) {
    desktop_->frame(0.0);
    other->frame(0.0);
    prompt_->poll();
  }
  EXPECT_EQ(desktop_trust_.remembered, 0) << "nobody paired";
  EXPECT_FALSE(other->layer().is_client_connected());
  EXPECT_EQ(desktop_->layer().stats().unpaired, 0u) << "nothing of it was taken";
}

// Several phones listed: the digits typed pick the one that shows them, whichever its place;
// that phone is in, pairing closes and the others are told. "pair" opens pairing again.
TEST_F(TerminalPrompt, TheDigitsTypedPickTheirPhoneAmongSeveralAndPairReopens) {
  std::vector<std::unique_ptr<NetSide>> phones;
  for (const char* from : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
    phones.push_back(phone_asking(wire_, desktop_->layer().server_port(), "vm", from));
  for (int i = 0; i < 6; ++i) {
    desktop_->frame(0.0);
    for (auto& p : phones) p->frame(0.0);
    prompt_->poll();
  }
  const std::vector<PairingRequest> listed = desktop_->layer().pairing_requests();
  ASSERT_EQ(listed.size(), 3u);
  const std::string text = shown();
  for (size_t i = 0; i < listed.size(); ++i) {
    const std::string& fp = listed[i].fingerprint;
    EXPECT_NE(text.find(std::to_string(i + 1) + ". Phone \"vm (" + fp.substr(0, 4) + " " +
                        fp.substr(4, 4) + ")\" at 10.0.0." + std::to_string(i + 1)),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(listed[i].code), std::string::npos) << "read from the phone";
  }
  type((listed[1].code + "\n").c_str());
  for (int i = 0; i < 6; ++i) {
    desktop_->frame(0.0);
    for (auto& p : phones) p->frame(0.0);
    prompt_->poll();
  }
  EXPECT_EQ(desktop_trust_.remembered, 1);
  EXPECT_TRUE(phones[1]->layer().is_client_connected());
  EXPECT_FALSE(phones[0]->layer().active());
  EXPECT_FALSE(phones[2]->layer().active());
  EXPECT_FALSE(desktop_->layer().pairing_open());
  EXPECT_NE(shown().find("Pairing closed; type pair to open it again."), std::string::npos);

  type("pair\n");
  frames();
  EXPECT_TRUE(desktop_->layer().pairing_open());
  EXPECT_EQ(count_of(shown(), "Pairing is open for"), 2) << shown();
}

}  // namespace
}  // namespace tiltaim::test
