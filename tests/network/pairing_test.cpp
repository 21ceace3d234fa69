// Pairing on the in-process loopback: only while the desktop's user has opened pairing, an
// unknown phone is held as a pending request with nothing of its own on the desktop until the
// user accepts it, both sides then remember each other and a reconnection is silent; a few
// requests wait at once, one per address; refusals, a second request from one address,
// timeouts, pairing that is closed or closes, a known desktop's changed key and the cap on
// unverified connections per address are refused, counted and logged once.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "core/net/fingerprint.h"
#include "list_trust.h"
#include "net_side.h"
#include "platform/loopback/loopback_transport.h"

namespace tiltaim::test {
namespace {

std::string fingerprint_of(const NetworkConfig& config) {
  return tiltaim::fingerprint_of(*config.crypto, config.identity.public_key);
}

class Pairing : public ::testing::Test {
 protected:
  Pairing() {
    NetworkConfig config = test_network_config();
    with_test_security(config, &desktop_trust_, "DESK");
    desktop_ = make_side(config);
    EXPECT_TRUE(desktop_->layer().start_server());
    desktop_->layer().open_pairing();
  }

  std::unique_ptr<NetSide> make_side(const NetworkConfig& config) {
    return std::make_unique<NetSide>(std::make_unique<LoopbackTransport>(wire_), config);
  }
  // A phone with its own identity and trusted list, connecting now.
  NetSide& connect_phone(ListTrust& trust, const std::string& name = "Ann's phone",
                         const std::string& from = "0.0.0.0") {
    NetworkConfig config = test_network_config();
    config.source_address = from;
    with_test_security(config, &trust, name);
    phones_.push_back(make_side(config));
    NetSide& phone = *phones_.back();
    phone.layer().set_network_address("127.0.0.1:" +
                                      std::to_string(desktop_->layer().server_port()));
    EXPECT_TRUE(phone.layer().start_client());
    return phone;
  }
  void frames(int count = 6) {
    for (int i = 0; i < count; ++i) {
      desktop_->frame(0.0);
      for (auto& p : phones_) p->frame(0.0);
    }
  }
  // Frames until `done` or `timeout_s` of real time.
  bool frames_until(const std::function<bool()>& done, double timeout_s = 5.0) {
    return desktop_->pump_until(
        [&] {
          for (auto& p : phones_) p->frame(0.0);
          return done();
        },
        timeout_s);
  }
  NetworkLayer& desk() { return desktop_->layer(); }

  LogCapture log_;
  LoopbackNetwork wire_;
  ListTrust desktop_trust_;
  std::unique_ptr<NetSide> desktop_;
  std::vector<std::unique_ptr<NetSide>> phones_;
};

TEST_F(Pairing, AnUnknownPhoneWaitsWithNothingOfItsOwnUntilTheUserAcceptsIt) {
  ListTrust phone_trust;
  NetSide& phone = connect_phone(phone_trust);
  frames();
  const auto request = desk().pairing_request();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->name, "Ann's phone");
  EXPECT_EQ(request->fingerprint, fingerprint_of(phone.layer().config()));
  ASSERT_EQ(request->code.size(), 6u);
  EXPECT_EQ(phone.layer().pairing_code(), request->code) << "both screens show the same code";
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "pairing request from connection 1"), 1);
  // Held: no slot, no player object anywhere, the phone not accepted.
  for (const auto& slot : desk().connection_slots()) EXPECT_FALSE(slot.has_value());
  EXPECT_TRUE(desktop_->players().empty());
  EXPECT_TRUE(phone.players().empty());
  EXPECT_FALSE(phone.layer().is_client_connected());
  EXPECT_TRUE(desktop_trust_.known.empty());

  ASSERT_TRUE(desk().accept_pairing(request->connection));
  frames();
  EXPECT_FALSE(desk().pairing_request());
  ASSERT_NE(phone.local_player(), nullptr);
  EXPECT_TRUE(phone.layer().is_client_connected());
  EXPECT_TRUE(phone.layer().pairing_code().empty());
  EXPECT_EQ(desktop_->players().size(), 1u);
  EXPECT_EQ(desktop_trust_.known.at(fingerprint_of(phone.layer().config())), "Ann's phone");
  EXPECT_EQ(phone_trust.known.at(fingerprint_of(desk().config())), "DESK")
      << "the phone remembers the desktop that accepted it";
  phone.local_player()->CmdFire();
  frames();
  EXPECT_EQ(desktop_->players()[0]->fires, 1);
  EXPECT_FALSE(desk().accept_pairing(request->connection)) << "no longer pending";
}

TEST_F(Pairing, APairedPhoneReconnectsWithoutAskingAgain) {
  ListTrust phone_trust;
  NetSide& phone = connect_phone(phone_trust);
  frames();
  ASSERT_TRUE(desk().accept_pairing(desk().pairing_request()->connection));
  frames();
  phone.layer().stop_client();
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::Stopped);
  frames();
  ASSERT_TRUE(phone.layer().start_client());
  frames();
  EXPECT_FALSE(desk().pairing_request());
  EXPECT_NE(phone.local_player(), nullptr);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "pairing request from"), 1);
}

TEST_F(Pairing, ARefusedPhoneIsToldAndMustWaitBeforeAskingAgain) {
  desk().config().pairing_retry_wait_s = 0.3;
  ListTrust phone_trust;
  NetSide& phone = connect_phone(phone_trust);
  frames();
  ASSERT_TRUE(desk().refuse_pairing(desk().pairing_request()->connection));
  frames();
  EXPECT_FALSE(phone.layer().active());
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::PairingRefused);
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "the desktop's user refused to pair"), 1);
  EXPECT_TRUE(phone_trust.known.empty());
  EXPECT_TRUE(desktop_trust_.known.empty());
  // Asking again at once: refused without asking the user.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(phone.layer().start_client());
    frames();
    EXPECT_FALSE(desk().pairing_request());
    EXPECT_FALSE(phone.layer().active());
  }
  EXPECT_EQ(desk().stats().pairing_refused, 2u);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning,
                                  "the desktop's user refused a request of this phone less than"),
            1)
      << "logged once";
  // After the wait it may ask again, in a window of its own: its address was refused in this one.
  frames_until([] { return false; }, 0.35);
  ASSERT_TRUE(phone.layer().start_client());
  frames();
  EXPECT_FALSE(desk().pairing_request()) << "its address may not ask again in this window";
  desk().close_pairing();
  desk().open_pairing();
  ASSERT_TRUE(phone.layer().start_client());
  frames();
  EXPECT_TRUE(desk().pairing_request());
}

TEST_F(Pairing, ASecondRequestFromOneAddressWhileOneIsPendingIsRefusedAndTheFirstStays) {
  ListTrust first_trust, second_trust, third_trust;
  connect_phone(first_trust, "first");
  frames();
  const auto first = desk().pairing_request();
  ASSERT_TRUE(first);
  NetSide& second = connect_phone(second_trust, "second");
  NetSide& third = connect_phone(third_trust, "third");
  frames();
  EXPECT_EQ(desk().pairing_request()->connection, first->connection);
  EXPECT_FALSE(second.layer().active());
  EXPECT_FALSE(third.layer().active());
  EXPECT_EQ(second.layer().last_client_stop(), ClientStopReason::PairingBusy);
  EXPECT_TRUE(is_passing(third.layer().last_client_stop())) << "it may ask again later";
  EXPECT_EQ(desk().stats().pairing_busy, 2u);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "another pairing request is waiting"), 1);
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "another phone is asking the desktop to pair"),
            2)
      << "each refused phone says why";
}

TEST_F(Pairing, APendingRequestTimesOut) {
  desk().config().pairing_timeout_s = 0.2;
  ListTrust phone_trust;
  NetSide& phone = connect_phone(phone_trust);
  frames();
  ASSERT_TRUE(desk().pairing_request());
  EXPECT_TRUE(frames_until([&] { return !phone.layer().active(); }));
  EXPECT_FALSE(desk().pairing_request());
  EXPECT_EQ(desk().stats().pairing_timed_out, 1u);
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::PairingTimedOut);
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "nobody accepted this phone on the desktop"), 1);
}

TEST_F(Pairing, AKnownDesktopWithAnotherKeyGetsNothingFromThePhone) {
  ListTrust phone_trust;
  phone_trust.known[std::string(64, 'e')] = "DESK";  // paired with a "DESK" of another key
  NetSide& phone = connect_phone(phone_trust);
  frames();
  EXPECT_FALSE(phone.layer().active());
  EXPECT_EQ(phone.layer().stats().key_changed, 1u);
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::KeyChanged);
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "shows another key than when this phone paired"),
            1);
  EXPECT_FALSE(desk().pairing_request()) << "the phone never finished its handshake";
  EXPECT_TRUE(desktop_->players().empty());
}

// A phone whose handshake stalls: the deadline counts from the hello that arrived, not from the
// connect, and the refusal tells the phone it may try again.
TEST_F(Pairing, TheHandshakeDeadlineCountsFromItsLastStepAndThePhoneLearnsWhy) {
  double now_s = monotonic_now_s();
  desk().config().clock_s = [&] { return now_s; };
  desk().config().handshake_timeout_s = 2.0;
  ListTrust phone_trust;
  NetSide& phone = connect_phone(phone_trust);
  desktop_->frame(0.0);  // the desktop takes the connection
  now_s += 1.5;
  phone.frame(0.0);      // the phone's hello goes out; then the phone stalls
  desktop_->frame(0.0);  // the desktop answers it
  now_s += 1.5;          // 3 s after the connect, 1.5 s after the hello
  for (int i = 0; i < 4; ++i) desktop_->frame(0.0);
  EXPECT_EQ(desk().stats().handshake_timeouts, 0u);
  now_s += 0.6;
  for (int i = 0; i < 4; ++i) desktop_->frame(0.0);
  EXPECT_EQ(desk().stats().handshake_timeouts, 1u);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning,
                                  "it did not finish the handshake within 2 s of its last step"),
            1);
  EXPECT_TRUE(frames_until([&] { return !phone.layer().active(); }));
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::HandshakeTimedOut);
  EXPECT_TRUE(is_passing(phone.layer().last_client_stop()));
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "the handshake did not finish in time"), 1);
  EXPECT_FALSE(desk().pairing_request());
}

TEST_F(Pairing, BeyondItsAddressCapOnlyAHelloThatProvesATrustedKeyGetsIn) {
  // A phone that paired before, and so kept the key the desktop proved at its address.
  ListTrust paired_trust;
  NetSide& paired = connect_phone(paired_trust);
  frames();
  ASSERT_TRUE(desk().accept_pairing(desk().pairing_request()->connection));
  frames();
  ASSERT_TRUE(paired.layer().is_client_connected());
  EXPECT_EQ(paired_trust.keys.at("127.0.0.1"), desk().config().identity.public_key);
  paired.layer().stop_client();
  frames();

  // Loopback peers all come from the host "loopback": four that never say hello fill its pool.
  std::vector<std::unique_ptr<LoopbackTransport>> silent;
  for (int i = 0; i < 4; ++i) {
    silent.push_back(std::make_unique<LoopbackTransport>(wire_));
    ConnectSettings settings;
    settings.port = desk().server_port();
    ASSERT_TRUE(silent.back()->connect(settings).ok());
  }
  frames(2);
  // Two phones that must pair, and one that proves a key the desktop does not trust: each is
  // closed at once, at its hello.
  ListTrust first_trust, second_trust, stranger_trust;
  stranger_trust.known = paired_trust.known;
  stranger_trust.keys = paired_trust.keys;
  NetSide& first = connect_phone(first_trust, "first");
  NetSide& second = connect_phone(second_trust, "second");
  NetSide& stranger = connect_phone(stranger_trust, "stranger");
  frames(3);
  EXPECT_EQ(desk().stats().address_capped, 3u);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "closed a connection from loopback at once"),
            1);
  for (NetSide* phone : {&first, &second, &stranger}) {
    EXPECT_FALSE(phone->layer().active());
    EXPECT_EQ(phone->layer().last_client_stop(), ClientStopReason::ClosedInHandshake);
  }
  EXPECT_FALSE(desk().pairing_request());

  // The paired phone proves its key in its hello, and gets in beside the four.
  ASSERT_TRUE(paired.layer().start_client());
  EXPECT_TRUE(frames_until([&] { return paired.local_player() != nullptr; }));
  EXPECT_TRUE(paired.layer().is_client_connected());
  EXPECT_EQ(desk().stats().address_capped, 3u);
  EXPECT_EQ(log_.count_containing(LogLevel::Info, "proved a trusted key beyond its address's cap"),
            1);
}

TEST_F(Pairing, BeyondTheCapOnUnprovedConnectionsInAllOnlyAProvingHelloGetsIn) {
  ListTrust paired_trust;
  NetSide& paired = connect_phone(paired_trust);
  frames();
  ASSERT_TRUE(desk().accept_pairing(desk().pairing_request()->connection));
  frames();
  paired.layer().stop_client();
  frames();
  // Two unproved connections are the most the desktop takes in all, whatever their addresses.
  desk().config().max_unverified = 2;
  desk().config().max_unverified_per_address = 100;
  desk().stop_server();
  ASSERT_TRUE(desk().start_server());
  std::vector<std::unique_ptr<LoopbackTransport>> silent;
  for (int i = 0; i < 2; ++i) {
    silent.push_back(std::make_unique<LoopbackTransport>(wire_));
    ConnectSettings settings;
    settings.port = desk().server_port();
    ASSERT_TRUE(silent.back()->connect(settings).ok());
  }
  frames(2);
  ListTrust stranger_trust;
  NetSide& stranger = connect_phone(stranger_trust, "stranger");
  frames(3);
  EXPECT_FALSE(stranger.layer().active());
  EXPECT_EQ(desk().stats().address_capped, 1u);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "2 connections in all have not proved"), 1);
  paired.layer().set_network_address("127.0.0.1:" + std::to_string(desk().server_port()));
  ASSERT_TRUE(paired.layer().start_client());
  EXPECT_TRUE(frames_until([&] { return paired.local_player() != nullptr; }));
}

TEST_F(Pairing, AProvingHelloWithAKeyTheDesktopForgotIsClosedAndThePhonePairsNext) {
  ListTrust phone_trust;
  NetSide& phone = connect_phone(phone_trust);
  frames();
  ASSERT_TRUE(desk().accept_pairing(desk().pairing_request()->connection));
  frames();
  phone.layer().stop_client();
  frames();
  desktop_trust_.known.clear();  // the desktop's user forgot the phone
  desk().open_pairing();         // and opens pairing again for it (the accept closed it)

  ASSERT_TRUE(phone.layer().start_client());
  EXPECT_TRUE(frames_until([&] { return !phone.layer().active(); }));
  EXPECT_EQ(desk().stats().untrusted_proof, 1u);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "which this desktop does not trust"), 1);
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::ClosedInHandshake);
  EXPECT_TRUE(is_passing(phone.layer().last_client_stop()));

  // Its next attempt pairs, and the one after it proves its key again.
  ASSERT_TRUE(phone.layer().start_client());
  ASSERT_TRUE(frames_until([&] { return desk().pairing_request().has_value(); }));
  ASSERT_TRUE(desk().accept_pairing(desk().pairing_request()->connection));
  ASSERT_TRUE(frames_until([&] { return phone.layer().is_client_connected(); }));
  phone.layer().stop_client();
  frames();
  ASSERT_TRUE(phone.layer().start_client());
  ASSERT_TRUE(frames_until([&] { return phone.local_player() != nullptr; }));
  EXPECT_EQ(desk().stats().untrusted_proof, 1u);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "pairing request from"), 2);
}

TEST_F(Pairing, WhilePairingIsClosedAnUnknownPhoneIsRefusedAtOnceAndATrustedOneIsNot) {
  desk().close_pairing();
  EXPECT_FALSE(desk().pairing_open());
  ListTrust stranger_trust, known_trust;
  NetSide& stranger = connect_phone(stranger_trust, "stranger");
  frames();
  EXPECT_FALSE(desk().pairing_request());
  EXPECT_FALSE(stranger.layer().active());
  EXPECT_EQ(stranger.layer().last_client_stop(), ClientStopReason::PairingClosed);
  EXPECT_FALSE(is_passing(ClientStopReason::PairingClosed)) << "a person opens pairing first";
  EXPECT_EQ(desk().stats().pairing_closed, 1u);
  EXPECT_EQ(log_.count_containing(LogLevel::Warning, "pairing is not open"), 1);
  EXPECT_EQ(log_.count_containing(LogLevel::Error, "press \"Pair a phone\" there"), 1);

  NetSide& known = connect_phone(known_trust, "known");
  desktop_trust_.known[fingerprint_of(known.layer().config())] = "known";
  frames();
  EXPECT_TRUE(known.layer().is_client_connected());
  EXPECT_EQ(desktop_->players().size(), 1u);
}

TEST_F(Pairing, AFewRequestsWaitOnePerAddressAndEachAnswerTakesOnlyTheRequestItNames) {
  std::vector<ListTrust> trust(7);
  std::vector<NetSide*> asking;
  for (int i = 0; i < 5; ++i)
    asking.push_back(&connect_phone(trust[static_cast<size_t>(i)], "phone " + std::to_string(i),
                                    "10.0.0." + std::to_string(i + 1)));
  NetSide& same_address = connect_phone(trust[5], "phone 0 again", "10.0.0.1");
  frames();
  const std::vector<PairingRequest> listed = desk().pairing_requests();
  ASSERT_EQ(listed.size(), 4u) << "as many as the list holds";
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].name, "phone " + std::to_string(i)) << "oldest first";
    EXPECT_EQ(listed[i].address.rfind("10.0.0." + std::to_string(i + 1) + ":", 0), 0u);
    EXPECT_EQ(asking[i]->layer().pairing_code(), listed[i].code);
  }
  for (NetSide* refused : {asking[4], &same_address}) {
    EXPECT_FALSE(refused->layer().active());
    EXPECT_EQ(refused->layer().last_client_stop(), ClientStopReason::PairingBusy);
  }

  // Refused: that phone is told, and its address may not ask again while pairing is open.
  ASSERT_TRUE(desk().refuse_pairing(listed[1].connection));
  NetSide& from_refused_address = connect_phone(trust[6], "new key", "10.0.0.2");
  frames();
  EXPECT_EQ(asking[1]->layer().last_client_stop(), ClientStopReason::PairingRefused);
  EXPECT_EQ(from_refused_address.layer().last_client_stop(), ClientStopReason::PairingRefused);
  EXPECT_FALSE(desk().refuse_pairing(listed[1].connection)) << "answered already";

  // Accepted: that phone is in, and pairing closes for the others.
  ASSERT_TRUE(desk().accept_pairing(listed[2].connection));
  frames();
  EXPECT_TRUE(asking[2]->layer().is_client_connected());
  EXPECT_EQ(desktop_trust_.known.size(), 1u);
  EXPECT_EQ(desktop_trust_.known.count(fingerprint_of(asking[2]->layer().config())), 1u);
  for (NetSide* other : {asking[0], asking[3]}) {
    EXPECT_FALSE(other->layer().active());
    EXPECT_EQ(other->layer().last_client_stop(), ClientStopReason::PairingClosed);
  }
  EXPECT_FALSE(desk().pairing_open());
  EXPECT_TRUE(desk().pairing_requests().empty());
  EXPECT_FALSE(desk().accept_pairing(listed[0].connection));
}

TEST_F(Pairing, PairingClosesWhenItsTimeRunsOutAndTheRequestsWaitingAreTold) {
  double now_s = monotonic_now_s();
  desk().config().clock_s = [&] { return now_s; };
  desk().open_pairing(10.0);
  EXPECT_DOUBLE_EQ(desk().pairing_left_s(), 10.0);
  ListTrust phone_trust;
  NetSide& phone = connect_phone(phone_trust);
  frames();
  ASSERT_TRUE(desk().pairing_request());
  now_s += 9.0;
  frames();
  EXPECT_TRUE(desk().pairing_request());
  EXPECT_NEAR(desk().pairing_left_s(), 1.0, 1e-9);
  now_s += 1.5;
  EXPECT_TRUE(frames_until([&] { return !phone.layer().active(); }));
  EXPECT_EQ(phone.layer().last_client_stop(), ClientStopReason::PairingClosed);
  EXPECT_FALSE(desk().pairing_open());
  EXPECT_EQ(desk().pairing_left_s(), 0.0);
  EXPECT_EQ(log_.count_containing(LogLevel::Info, "pairing closed: phones"), 1);
}

// Pairing that cannot be held hostage: strangers at 10 addresses ask again the moment they are
// sent away, each time with a new key, so the list is always full of them; the person's own
// phone, at an address of its own, tries again whenever it is refused for a passing reason, as
// phones do. The person at the desktop pairs a listed request only when its code is the one on
// their phone, and refuses the others. Their phone pairs while pairing is open, and no stranger
// is ever trusted.
TEST_F(Pairing, StrangersAtTenAddressesCannotKeepARealPhoneFromPairingInTheWindow) {
  double now_s = monotonic_now_s();
  desk().config().clock_s = [&] { return now_s; };
  desk().open_pairing(120.0);
  const double opened_s = now_s;
  std::vector<ListTrust> stranger_trust(10);
  std::vector<std::unique_ptr<NetSide>> strangers(10);
  int stranger_requests = 0;
  const auto ask_again = [&](size_t i) {
    NetworkConfig config = test_network_config();
    config.source_address = "10.0.1." + std::to_string(i + 1);
    with_test_security(config, &stranger_trust[i], "Ann's phone");  // a fresh key each time
    strangers[i] = make_side(config);
    strangers[i]->layer().set_network_address("127.0.0.1:" + std::to_string(desk().server_port()));
    EXPECT_TRUE(strangers[i]->layer().start_client());
    ++stranger_requests;
  };
  for (size_t i = 0; i < strangers.size(); ++i) ask_again(i);
  const auto serve = [&] {
    desktop_->frame(0.0);
    for (size_t i = 0; i < strangers.size(); ++i) {
      strangers[i]->frame(0.0);
      if (!strangers[i]->layer().active()) ask_again(i);
    }
    for (auto& p : phones_) p->frame(0.0);
  };
  for (int i = 0; i < 10; ++i) serve();
  ASSERT_EQ(desk().pairing_requests().size(), 4u) << "the strangers fill the list";

  ListTrust own_trust;
  NetSide& own = connect_phone(own_trust, "Ann's phone", "10.0.0.99");
  int own_attempts = 1, rounds = 0;
  while (!own.layer().is_client_connected() && desk().pairing_open() && rounds < 200) {
    ++rounds;
    now_s += 0.5;  // the person reads the list and compares the codes
    for (int i = 0; i < 4; ++i) serve();
    if (!own.layer().active() && is_passing(own.layer().last_client_stop())) {
      ASSERT_TRUE(own.layer().start_client());
      ++own_attempts;
      for (int i = 0; i < 4; ++i) serve();
    }
    const std::string own_code = own.layer().pairing_code();  // what the person's phone shows
    for (const PairingRequest& request : desk().pairing_requests()) {
      if (!own_code.empty() && request.code == own_code)
        ASSERT_TRUE(desk().accept_pairing(request.connection));
      else
        desk().refuse_pairing(request.connection);
    }
    for (int i = 0; i < 4; ++i) serve();
  }
  ASSERT_TRUE(own.layer().is_client_connected())
      << rounds << " rounds, pairing open: " << desk().pairing_open();
  EXPECT_LT(now_s - opened_s, 120.0) << "within the window";
  ASSERT_EQ(desktop_trust_.known.size(), 1u) << "no stranger is trusted";
  EXPECT_EQ(desktop_trust_.known.begin()->first, fingerprint_of(own.layer().config()));
  EXPECT_EQ(desktop_->players().size(), 1u);
  std::printf(
      "strangers at 10 addresses made %d requests; the phone paired after %d rounds of "
      "the person's answers, %.1f s of the window, %d attempts of its own\n",
      stranger_requests, rounds, now_s - opened_s, own_attempts);
}

}  // namespace
}  // namespace tiltaim::test
