// The headless desktop's pairing prompt, fed through a pipe: it shows each request once with
// its code, "y" accepts, any other answer refuses, and an answer after the request went away
// changes nothing.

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
    prompt_ = std::make_unique<TerminalPairingPrompt>(desktop_->layer(), pipe_[0], out_);
  }
  ~TerminalPrompt() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    std::fclose(out_);
  }

  NetSide& ask() {
    NetworkConfig config = test_network_config();
    phone_ = std::make_unique<NetSide>(std::make_unique<LoopbackTransport>(wire_),
                                       with_test_security(config, &trust_everyone(), "Ann"));
    phone_->layer().set_network_address("127.0.0.1:" +
                                        std::to_string(desktop_->layer().server_port()));
    EXPECT_TRUE(phone_->layer().start_client());
    frames();
    return *phone_;
  }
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

TEST_F(TerminalPrompt, ShowsTheRequestOnceAndYesAcceptsIt) {
  NetSide& phone = ask();
  const std::string code = desktop_->layer().pairing_request()->code;
  frames();
  const std::string text = shown();
  EXPECT_EQ(count_of(text, "asks to pair with this desktop"), 1);
  EXPECT_NE(text.find("Phone \"Ann\""), std::string::npos);
  EXPECT_NE(text.find("Its code is " + code), std::string::npos);
  type(" Yes\n");
  frames();
  EXPECT_EQ(desktop_trust_.remembered, 1);
  EXPECT_TRUE(phone.layer().is_client_connected());
}

TEST_F(TerminalPrompt, AnyOtherAnswerRefusesAndALateAnswerChangesNothing) {
  NetSide& phone = ask();
  type("no\n");
  frames();
  EXPECT_FALSE(phone.layer().active());
  EXPECT_EQ(desktop_trust_.remembered, 0);
  type("y\n");  // nothing is asked any more
  frames();
  EXPECT_EQ(desktop_trust_.remembered, 0);

  desktop_->layer().config().pairing_retry_wait_s = 0.0;
  NetSide& again = ask();
  ASSERT_TRUE(desktop_->layer().pairing_request());
  again.layer().stop_client();  // the phone leaves before the user answers
  frames();
  type("y\n");
  frames();
  EXPECT_EQ(desktop_trust_.remembered, 0);
  EXPECT_NE(shown().find("no longer waiting"), std::string::npos);
}

}  // namespace
}  // namespace tiltaim::test
