// What the desktop says as things happen, on its real scenes and widgets, headless: the
// connection card's stages, the options bar's status and the terminal's lines, step by step
// through phones connecting, aiming, paused, handing over and leaving; the start line's forms.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/desktop_terminal_lines.h"
#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/net/peer_trust.h"
#include "core/qr_code.h"
#include "core/ui/text.h"
#include "pc_ui/desktop_app_fixture.h"
#include "pc_ui/ui_short_options_server.h"

namespace tiltaim::test {
namespace {

// The guide texts are compared whole with what the canvas shows, so a changed word or space in the
// desktop's own text has to be changed here too.
constexpr const char* kCalibrate =
    "On the phone: point it at the middle of the screen and calibrate; the pointer then follows "
    "it.";
constexpr const char* kPlay =
    "The pointer follows the phone: tap it to click, aim past an edge of the screen to reload. "
    "Pause (top right) gives this computer its mouse back.";
constexpr const char* kPaused =
    "It does not move the pointer now: press play (top right) to give it back.";
constexpr const char* kWaiting =
    "Waiting for a phone: open tiltaim on it, on the same Wi-Fi network, and tap this computer's "
    "name.";

// Boots the real desktop and gathers the two things a person can read from it, the canvas texts
// and the terminal's notices. A test acts, runs frames with advance(), then compares both.
class DesktopTexts : public DesktopApp {
 protected:
  DesktopTexts() {
    // The terminal lines are worked out after each runtime update, so they appear in the log only
    // as frames run. The hook holds `this`: no frame may run once the fixture's members are gone.
    runtime().add_post_update_hook([this] { lines_.update(runtime()); });
  }

  // Frames in which every streaming phone sends one position, as a calibrated phone does.
  void advance(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Sent before the frame, so that frame can already take the position in. A phone has to be
      // out of `streaming_` before it leaves, or it would go on sending here.
      for (FakePhone* phone : streaming_) phone->position(0.5f, 0.5f);
      frame();
    }
  }

  // The texts a person reads now: every active, enabled text of the desktop's canvas.
  std::vector<std::string> shown_texts() const {
    std::vector<std::string> out;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
      // Returning here drops the whole subtree: a child of a hidden panel is still active in
      // itself, yet nobody sees it.
      if (!o.active_self()) return;
      if (const Text* t = o.get_component<Text>(); t && t->enabled() && !t->text.empty())
        out.push_back(t->text);
      for (size_t i = 0; i < o.child_count(); ++i) walk(o.child(i));
    };
    walk(get("DesktopCanvas"));
    return out;
  }
  const std::string& text_of(std::string_view name) const { return component_of<Text>(name).text; }

  // Drains the log: the notices since the last call, oldest first. Lines of other levels are left
  // out of the result but cleared as well, so one call cannot look back past another.
  std::vector<std::string> notices() {
    std::vector<std::string> out;
    for (const LogLine& line : log_.lines())
      if (line.level == LogLevel::Notice) out.push_back(line.text);
    log_.clear();
    return out;
  }

  LogCapture log_;
  DesktopTerminalLines lines_;
  // Borrowed pointers to the phones that count as calibrated; advance() sends for these alone.
  std::set<FakePhone*> streaming_;
};

TEST_F(DesktopTexts, TheCardTheBarAndTheTerminalFollowEveryStage) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  const std::string port = std::to_string(network_.server_port());
  // Reading the start line here also empties the log, which lets the first step expect no notices
  // at all.
  EXPECT_EQ(notices(), (std::vector<std::string>{
                           "Desktop \"Desk\" ready on 192.168.1.20, port " + port +
                           " (UDP): on the phone, open tiltaim on the same Wi-Fi network and tap "
                           "\"Desk\""}));

  // Filled in by the steps that connect the phones; the lambdas capture these variables by
  // reference, so later steps see the phones.
  FakePhone* first = nullptr;
  FakePhone* second = nullptr;
  UIShortOptionsServer& bar = component_of<UIShortOptionsServer>("OptionsBar");
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string title;
    std::string guide;  // the text the guide shows
    std::string phones;
    std::string bar;  // the options bar's status
    std::vector<std::string> said;
  };
  // The steps build on each other and must keep their order: each starts from the state the last
  // one left. Phone 1, for example, goes on streaming while Phone 2 drives, which is why it is
  // aiming, not merely connected, as soon as Phone 2 leaves.
  const Step steps[] = {
      {"no phone", [] {}, "Connect a phone", kWaiting, "", "No phone connected", {}},
      {"a phone connects and does not aim yet",
       [&] { first = &connect_phone(); },
       "Phone 1 is connected",
       kCalibrate,
       "",
       "1 phone connected: Phone 1 drives",
       {"Phone 1 connected and drives the pointer"}},
      {"it is calibrated: it aims",
       [&] { streaming_.insert(first); },
       "Phone 1 is aiming",
       kPlay,
       "",
       "1 phone connected: Phone 1 drives",
       {"Phone 1 is aiming: the pointer follows it"}},
      {"paused from the bar",
       [&] { bar.ButtonPause(); },
       "Phone 1 is paused",
       kPaused,
       "",
       "1 phone connected: Phone 1 is paused",
       {"Phone 1 paused: it does not move the pointer until play is pressed"}},
      {"play again",
       [&] { bar.ButtonPause(); },
       "Phone 1 is aiming",
       kPlay,
       "",
       "1 phone connected: Phone 1 drives",
       {"Phone 1 resumed: it moves the pointer again"}},
      {"a second phone takes the pointer",
       [&] { second = &connect_phone(); },
       "Phone 2 is connected",
       kCalibrate,
       "Also connected: Phone 1",
       "2 phones connected: Phone 2 drives",
       {"Phone 2 connected and drives the pointer"}},
      {"it leaves: the first one drives again",
       [&] { second->leave(); },
       "Phone 1 is aiming",
       kPlay,
       "",
       "1 phone connected: Phone 1 drives",
       {"Phone 2 left", "Phone 1 drives the pointer now",
        "Phone 1 is aiming: the pointer follows it"}},
      {"it stops sending its aim",
       [&] { streaming_.clear(); },
       "Phone 1 is connected",
       kCalibrate,
       "",
       "1 phone connected: Phone 1 drives",
       {}},
      {"it leaves too",
       [&] { first->leave(); },
       "Connect a phone",
       kWaiting,
       "",
       "No phone connected",
       {"Phone 1 left; no phone connected"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // 40 frames in 0.8 s are 0.02 s each, so a position goes stale after 25 frames and 15 are left
    // over. With fewer than 25, the step that stops sending would still find the phone aiming.
    advance(40);  // 0.8 s: more than the 0.5 s after which a position is stale
    EXPECT_EQ(text_of("ConnectionCard/Title"), step.title);
    const std::vector<std::string> shown = shown_texts();
    // Looked up by content, not by object name: the guide must be on screen exactly once,
    // whichever widget shows it.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), step.guide), 1);
    EXPECT_EQ(text_of("Phones"), step.phones);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), step.bar), 1) << "the bar's status";
    // In the steps with a phone this expects 0, so an idle text left visible beside the new status
    // fails.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "No phone connected"),
              step.bar == "No phone connected" ? 1 : 0)
        << "said once, in the bar";
    // Compares the order of the lines too, and empties the log for the next step.
    EXPECT_EQ(notices(), step.said);
  }
}

TEST_F(DesktopTexts, TheStartLineGivesEachAddressOrSaysThereIsNoNetwork) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  const std::string port = std::to_string(network_.server_port());
  // StartLine() takes no arguments and reads the addresses when called, so changing them between
  // calls is enough; the server keeps running on the same port.
  app_.addresses = {};
  EXPECT_EQ(DesktopTerminalLines::StartLine(),
            "Desktop \"Desk\" ready on port " + port +
                " (UDP), but this computer is on no local network: join the Wi-Fi network your "
                "phone uses");
  app_.addresses = {"192.168.1.20", "10.0.0.7"};
  EXPECT_EQ(DesktopTerminalLines::StartLine(),
            "Desktop \"Desk\" ready on 192.168.1.20, 10.0.0.7, port " + port +
                " (UDP): on the phone, open tiltaim on the same Wi-Fi network and tap \"Desk\"");
}

// A code of one dark module, whatever the text.
class OneModuleEncoder final : public QrEncoder {
 public:
  // Never fails, so the lines under test always get a code to draw.
  Result<QrCode> encode(std::string_view) const override { return QrCode{1, {1}}; }
};

// The page's lines offer the code to scan only where the build has an encoder to draw one
// (Windows has none).
TEST_F(DesktopTexts, ThePageLinesOfferACodeToScanOnlyWhereThereIsOne) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  app_.page = WebPage{7778, std::string(64, 'a'), true};
  const std::string address_line =
      "\nWithout the app: open https://192.168.1.20:7778/ in the phone's browser";
  const std::string certificate_line =
      ". The browser warns once about this computer's own certificate; it is the one whose "
      "fingerprint starts " +
      short_fingerprint(std::string(64, 'a'));
  // Full equality: without an encoder nothing may follow the certificate line.
  EXPECT_EQ(DesktopTerminalLines::WebPageLines(app_.addresses), address_line + certificate_line);
  OneModuleEncoder encoder;
  platform().qr_encoder = &encoder;
  const std::string with_code = DesktopTerminalLines::WebPageLines(app_.addresses);
  // The platform holds a bare pointer to the local encoder, so it is cleared before that goes out
  // of scope; the text is already copied into `with_code`.
  platform().qr_encoder = nullptr;
  // rfind with position 0 tries the start alone, so this means "begins with". The drawn code after
  // the line break is not compared.
  EXPECT_EQ(with_code.rfind(address_line + ", or scan the code below" + certificate_line + "\n", 0),
            0u)
      << with_code;
}

// Trusts no phone: each one asks to pair.
class TrustNoOne final : public PeerTrust {
 public:
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Unknown;
  }
  // Keeps nothing, so check() gives the same answer after a phone has been accepted.
  void remember(std::string_view, std::string_view) override {}
};

TEST_F(DesktopTexts, APairingRequestEndsInOneLineThatSaysHow) {
  TrustNoOne no_one;
  PeerTrust* const before = network_.config().trust;
  network_.config().trust = &no_one;
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  // Throws away the start line, so the later comparisons see pairing lines alone.
  notices();
  const auto ask = [&] {
    // Opened afresh each time: a refused request's address may not ask again in its window.
    network_.close_pairing();
    network_.open_pairing();
    phones_.push_back(std::make_unique<FakePhone>(wire_, network_.server_port()));
    // Stops at the first frame that has a request, and gives up after 20.
    for (int i = 0; i < 20 && !network_.pairing_request(); ++i) frame();
    // EXPECT, since ASSERT returns without a value and cannot be used in a lambda that returns
    // one; the empty request below stands in after a failure.
    EXPECT_TRUE(network_.pairing_request());
    return network_.pairing_request().value_or(PairingRequest{});
  };
  // A copy, because the name and fingerprint are still needed once the request has ended.
  const PairingRequest refused = ask();
  const std::string phone =
      "phone \"" + refused.name + "\" (" + short_fingerprint(refused.fingerprint) + ")";
  EXPECT_EQ(notices(), std::vector<std::string>()) << "the request itself is a warning already";
  network_.config().pairing_retry_wait_s = 0.0;  // the same phone may ask again at once
  network_.refuse_pairing(refused.connection);
  frames(3);
  EXPECT_EQ(notices(), (std::vector<std::string>{"The pairing request of " + phone +
                                                 " ended: refused, or the phone went away"}));

  const PairingRequest accepted = ask();
  network_.accept_pairing(accepted.connection);
  frames(10);
  EXPECT_EQ(notices(),
            (std::vector<std::string>{"Paired with phone \"" + accepted.name + "\" (" +
                                          short_fingerprint(accepted.fingerprint) +
                                          "): it connects without asking from now on",
                                      accepted.name + " connected and drives the pointer"}));
  // The server stops while `no_one` still exists, and only then is the earlier trust put back; the
  // config must not keep a pointer to a local.
  network_.stop_server();
  network_.config().trust = before;
}

TEST_F(DesktopTexts, ATakenPortPrintsTheStartLineOnlyOnceTheServerRuns) {
  // Taken before the boot, so the desktop finds its port in use from the start.
  auto holder = hold_game_port();
  boot(BuildRole::Desktop);
  run_until(1.5);
  // Shows that the desktop did reach its lobby, so the silence checked next is not just a boot
  // that got nowhere.
  ASSERT_EQ(runtime().active_scene(), kSceneLobby);
  EXPECT_EQ(notices(), std::vector<std::string>()) << "the error lines say why meanwhile";
  holder->close(0.0);
  // Nothing here starts the server again: the desktop has to do so by itself once the port is
  // free.
  run_until(5.0);
  ASSERT_TRUE(network_.is_server());
  const std::vector<std::string> said = notices();
  // Exactly one line, however many attempts it took; ASSERT, because the next line reads said[0].
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("Desktop \"Desk\" ready on 192.168.1.20, port ", 0), 0u) << said[0];
}

}  // namespace
}  // namespace tiltaim::test
