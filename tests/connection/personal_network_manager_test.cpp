// The connection manager: role flag, one manager per process, periodic checks and their timer,
// discovery restarts, connecting, the leave decision table, pause and resume, reconnecting.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "connection/network_player_manager.h"
#include "connection/network_re_connect.h"
#include "connection/personal_network_manager.h"
#include "connection_fixture.h"
#include "core/log.h"
#include "core/ui/text.h"

namespace tiltaim {
namespace {

using test::ConnectionFixture;
using Manager = PersonalNetworkManager;

// Also used for the names of parameterized tests, so each label must be distinct and hold only
// letters, digits or underscores, as GoogleTest requires.
std::string role_label(BuildRole role) {
  return role == BuildRole::Phone ? "Phone" : "Desktop";
}

class ManagerTest : public ConnectionFixture {};

// --- waking and starting --------------------------------------------------------------------

TEST_F(ManagerTest, PhoneBuildClearsTheRoleFlagWhenItsManagerWakesDesktopKeepsIt) {
  // The fixture's constructor has set the desktop role and no scene is loaded yet, so this reads
  // the flag before a manager has had a chance to change it.
  EXPECT_TRUE(Manager::state().ServerDesign) << "true when the runtime starts";
  boot(BuildRole::Desktop);
  EXPECT_TRUE(Manager::state().ServerDesign);
  set_build_role(BuildRole::Phone);
  // No frame runs between adding the component and reading the flag: waking happens inside
  // add_component, and even an additional manager clears the flag when the role is the phone's.
  rt_.create_object("another").add_component<Manager>();
  EXPECT_FALSE(Manager::state().ServerDesign);
}

TEST_F(ManagerTest, StartGivesDiscoveryTheKeyAndDeviceNameButDoesNotStartIt) {
  boot(BuildRole::Phone);
  EXPECT_TRUE(Manager::state().ComponentStarted);
  EXPECT_EQ(Manager::state().discovery, &discovery_);
  EXPECT_EQ(discovery_.key(), Manager::BroadcastKey);
  // The fake application's device name "Desk" in UTF-16LE: four letters, each as its low byte
  // followed by a zero, so 8 bytes without a terminator.
  EXPECT_EQ(discovery_.data(), (std::vector<std::uint8_t>{'D', 0, 'e', 0, 's', 0, 'k', 0}));
  EXPECT_FALSE(discovery_.running());
  EXPECT_EQ(discovery_.initialise_calls, 0) << "the lobby's restart ran before the manager started";
}

// Two managers woken together on one object: the second leaves, the first runs alone (two
// running managers would each start a check, and discovery would be initialised twice).
TEST_F(ManagerTest, SecondManagerOnTheSameObjectRemovesItself) {
  set_build_role(BuildRole::Phone);
  GameObject* object = nullptr;
  Manager* first = nullptr;
  {
    // The batch holds back waking until it goes out of scope, so both managers exist before either
    // one wakes. Without it the first would wake alone, and the case of two woken together would
    // not be tested.
    Runtime::BuildBatch batch(rt_);
    object = &rt_.create_object("managers");
    first = &object->add_component<Manager>();
    object->add_component<Manager>();
  }
  rt_.run_frames(1, kFrame_s);
  object->add_component<Manager>();  // one more, woken later
  rt_.run_frames(kFirstCheckFrames, kFrame_s);
  EXPECT_EQ(object->count_components<Manager>(), 1u);
  EXPECT_EQ(object->get_component<Manager>(), first);
  // No lobby is loaded here, so no NetworkReConnect asks for a restart and the count comes from
  // the managers' own checks. A surviving second manager would raise it to 2 or more.
  EXPECT_EQ(discovery_.initialise_calls, 1);
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Listener);
}

// --- the periodic check -----------------------------------------------------------------------

struct TimerCase {
  float frame_s;
  // With 0.25 s frames, frame 4 reaches exactly 1.0 s, which is not yet past it; frame 5 checks
  // and frame 6 starts discovery. With 0.5 s frames the check falls on frame 3 and the start on
  // frame 4.
  std::int64_t first_start_frame;   // check on the first frame past 1.0 s, discovery a frame later
  // Counted from the check, not from the discovery start. With 0.25 s frames, 12 frames after
  // frame 5 make exactly 3.0 s, so the check falls on frame 18 and the start on 19; with 0.5 s
  // frames they fall on 10 and 11.
  std::int64_t second_start_frame;  // next check on the first frame past 3.0 s after it
};

void PrintTo(const TimerCase& c, std::ostream* os) {
  *os << c.frame_s << " s frames";
}

class PeriodicCheck : public ConnectionFixture, public ::testing::WithParamInterface<TimerCase> {
 protected:
  // Steps until discovery records one more start than it had on entry and returns that start's
  // frame, or -1 if 1000 frames bring none. Earlier starts do not count, so it can be called
  // repeatedly.
  std::int64_t frame_of_next_start() {
    const size_t before = discovery_.starts.size();
    for (int i = 0; i < 1000 && discovery_.starts.size() == before; ++i)
      rt_.step(GetParam().frame_s);
    return discovery_.starts.size() > before ? discovery_.starts.back().frame : -1;
  }
};

TEST_P(PeriodicCheck, RunsOnlyOnceMoreThanTheIntervalHasGathered) {
  set_build_role(BuildRole::Phone);
  // Loaded directly instead of through boot(), which would run a 0.02 s frame first and spoil the
  // exact sums the cases depend on.
  rt_.load_scene_now(kSceneLobby);
  EXPECT_EQ(frame_of_next_start(), GetParam().first_start_frame);
  // The next check starts discovery only if it is not running, so listening is stopped here to
  // make that check visible as a new start.
  Manager::StopBroadcast();
  EXPECT_EQ(frame_of_next_start(), GetParam().second_start_frame);
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Listener);
}

// Frame lengths that add up exactly in binary, so "exactly 1.0 s" and "exactly 3.0 s" happen.
INSTANTIATE_TEST_SUITE_P(FrameLengths, PeriodicCheck,
                         ::testing::Values(TimerCase{0.25f, 6, 19}, TimerCase{0.5f, 4, 11}),
                         [](const auto& info) {
                           // GoogleTest allows no dot in a test name, so the frame length is
                           // written in whole milliseconds: 0.25 s becomes "Frame250ms".
                           return "Frame" +
                                  std::to_string(static_cast<int>(info.param.frame_s * 1000.0f)) +
                                  "ms";
                         });

// The mini-game holds scaled time at 0 while paused; discovery and the server still come back.
TEST_F(ManagerTest, ChecksGoOnWhileScaledTimeIsStopped) {
  boot(BuildRole::Desktop);
  // With the scale at 0, a timer fed with scaled time would stay where it is and the check would
  // not come; passing means the interval is counted in unscaled time.
  rt_.set_time_scale(0.0f);
  frames(kFirstCheckFrames);
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Broadcaster);
  EXPECT_TRUE(local_.active());
}

TEST_F(ManagerTest, DesktopFirstCheckStartsBroadcastingAndTheServerWhichGoesToGame) {
  boot(BuildRole::Desktop);
  // Boot's one frame and these 50 make 51 frames, about 1.02 s. The interval has barely passed and
  // the one-frame wait is still to come, so neither discovery nor the server runs; the two frames
  // below complete both.
  frames(kFirstCheckFrames - 2);
  EXPECT_FALSE(discovery_.running());
  EXPECT_FALSE(local_.active());
  frames(2);
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Broadcaster);
  EXPECT_TRUE(local_.is_server());
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
}

TEST_F(ManagerTest, ATakenGamePortIsAnErrorAtEveryCheckAndTheStatusSaysWhyUntilItStarts) {
  // Both layers share one loopback wire, so a server on the remote layer really occupies the port.
  // The local layer is then given that same port instead of its usual 0.
  ASSERT_TRUE(remote_.start_server());  // another program on the desktop's game port
  local_.config().port = remote_.server_port();
  LogCapture log;
  boot(BuildRole::Desktop);
  EXPECT_FALSE(PersonalNetworkManager::last_server_start_failure()) << "nothing tried yet";
  const std::string line =
      "cannot start the server on loopback port " + std::to_string(remote_.server_port());
  frames(kFirstCheckFrames);
  EXPECT_FALSE(local_.active());
  EXPECT_EQ(log.count_containing(LogLevel::Error, line), 1);
  ASSERT_TRUE(PersonalNetworkManager::last_server_start_failure());
  EXPECT_NE(PersonalNetworkManager::last_server_start_failure()->message.find(line),
            std::string::npos);
  // 151 frames of 0.02 s are 3.02 s, just past the 3.0 s between checks, so one more attempt falls
  // in this stretch and the error count goes from 1 to 2.
  frames(151);  // the next periodic check asks again, and says so again
  EXPECT_EQ(log.count_containing(LogLevel::Error, line), 2);
  EXPECT_EQ(rt_.active_scene(), kSceneLobby);

  // Freeing the port is enough: the next check tries again without any action from the user, and a
  // successful start also clears the stored failure.
  remote_.stop_server();
  frames(151);
  EXPECT_TRUE(local_.is_server());
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
  EXPECT_FALSE(PersonalNetworkManager::last_server_start_failure());
}

TEST_F(ManagerTest, PhoneChecksListenAndNeverStartTheClient) {
  boot(BuildRole::Phone);
  // The extra 400 frames are 8 s, room for two more checks after the first. Repeated checks must
  // keep listening and leave the client alone, since no desktop has been picked.
  frames(kFirstCheckFrames + 400);
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Listener);
  EXPECT_FALSE(local_.active());
  EXPECT_EQ(rt_.active_scene(), kSceneLobby);
}

// --- discovery restarts ---------------------------------------------------------------------

TEST_F(ManagerTest, CheckBroadcastBeforeAnyManagerStartedEndsWithoutEffect) {
  // The component is added without a scene, so there is no manager to supply discovery. Its
  // restart routine must end by itself; a count above 0 below would mean it was still waiting.
  rt_.create_object("early").add_component<NetworkReConnect>();
  frames(3);
  EXPECT_EQ(discovery_.initialise_calls, 0);
  EXPECT_EQ(rt_.running_routine_count(), 0u);
}

TEST_F(ManagerTest, ForcedRestartEmptiesTheTableAFrameLaterAndTwoInOneFrameRestartTwice) {
  boot_phone_with_desktop();
  // Gives the table one entry, so that the restart can be seen by its disappearance.
  discovery_.hear("10.0.0.5", "Desk A");
  Manager* manager = rt_.find_first_active<Manager>();
  const int initialised = discovery_.initialise_calls;
  manager->start_routine(Manager::CheckBroadcast(Manager::Reset::Force));
  EXPECT_EQ(discovery_.table()->size(), 1u) << "nothing happens before the next frame";
  frames(1);
  EXPECT_EQ(discovery_.initialise_calls, initialised + 1);
  // The fake counts initialise() even when it refuses because discovery is running, so the count
  // alone proves little. An empty table shows that the old one was dropped by a stop before the
  // new one was made.
  EXPECT_TRUE(discovery_.table()->empty());
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Listener);

  manager->start_routine(Manager::CheckBroadcast(Manager::Reset::Force));
  manager->start_routine(Manager::CheckBroadcast(Manager::Reset::Force));
  frames(1);
  // One restart from the first routine and two from the pair started in the same frame: forced
  // restarts are not merged. Each must stop what the one before it started, and the last leaves
  // the phone listening.
  EXPECT_EQ(discovery_.initialise_calls, initialised + 3);
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Listener);
}

struct StopCase {
  BuildRole role;
  bool stops;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << role_label(c.role);
}

class StopBroadcastTest : public ConnectionFixture,
                          public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopBroadcastTest, StopsOnlyThePhonesListeningUntilTheNextCheck) {
  boot(GetParam().role);
  frames(kFirstCheckFrames);
  ASSERT_TRUE(discovery_.running());
  Manager::StopBroadcast();
  EXPECT_EQ(discovery_.running(), !GetParam().stops);
  frames(151);  // one check interval and its wait
  EXPECT_TRUE(discovery_.running());
  // The phone has its first start and the one made by the next check. The desktop keeps its single
  // start, because StopBroadcast left it broadcasting and a check does not restart what is
  // running.
  EXPECT_EQ(discovery_.starts.size(), GetParam().stops ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Roles, StopBroadcastTest,
                         ::testing::Values(StopCase{BuildRole::Phone, true},
                                           StopCase{BuildRole::Desktop, false}),
                         [](const auto& info) { return role_label(info.param.role); });

// --- connecting -----------------------------------------------------------------------------

TEST_F(ManagerTest, ConnectRemembersTheAddressAndTheLayerTakesThePhoneToGame) {
  boot_phone_with_desktop();
  // The address, the layer's target and the active client are all set before Connect returns; the
  // frames below are needed only for the handshake and the change to the connected scene.
  Manager::Connect("127.0.0.1");
  EXPECT_EQ(Manager::state().lastConnectionIp, "127.0.0.1");
  EXPECT_EQ(local_.network_address(), "127.0.0.1");
  EXPECT_TRUE(local_.active());
  frames(5);
  EXPECT_TRUE(local_.is_client_connected());
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
}

TEST_F(ManagerTest, ConnectWhileActiveChangesNothingSoTheFirstAddressStays) {
  boot_phone_with_desktop();
  Manager::Connect("127.0.0.1");
  // Called before a frame has run, so the first attempt is still open. If this replaced the
  // remembered address, a later reconnection would go to another desktop than the one the phone
  // joined.
  Manager::Connect("10.9.9.9");
  EXPECT_EQ(Manager::state().lastConnectionIp, "127.0.0.1");
  EXPECT_EQ(local_.network_address(), "127.0.0.1");
  frames(5);
  EXPECT_TRUE(local_.is_client_connected());
}

TEST_F(ManagerTest, ConnectOnADesktopWhoseServerRunsIsIgnored) {
  boot(BuildRole::Desktop);
  frames(kFirstCheckFrames);
  // A running server makes the layer active just as a client does, so the request is dropped
  // before an address is remembered.
  Manager::Connect("10.9.9.9");
  EXPECT_TRUE(Manager::state().lastConnectionIp.empty());
  EXPECT_TRUE(local_.is_server());
}

// --- leaving --------------------------------------------------------------------------------

enum class Outcome { Quit, Disconnect, BackToGame };

// One row of the leave table: from this role and scene, the first press must show `text` on the
// banner and the second must lead to `outcome`.
struct LeaveCase {
  const char* name;
  BuildRole role;
  const char* scene;
  textType text;
  Outcome outcome;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.name;
}

class LeaveTest : public ConnectionFixture, public ::testing::WithParamInterface<LeaveCase> {
 protected:
  void SetUp() override {
    const LeaveCase& c = GetParam();
    if (c.role == BuildRole::Desktop) {
      boot_desktop_with_phone();
    } else {
      boot_phone_with_desktop();
      if (std::string_view(c.scene) != kSceneLobby) {
        Manager::Connect("127.0.0.1");
        frames(5);
        ASSERT_EQ(rt_.active_scene(), kSceneGame);
      }
    }
    // Connecting or starting the server has already moved the runtime to Game. The desktop's Lobby
    // and Cubezap rows are therefore loaded by hand, with the server and its phone still
    // connected.
    if (rt_.active_scene() != c.scene) rt_.load_scene_now(c.scene);
    frames(1);  // the scene's banner starts
    ASSERT_TRUE(banner());
  }
  bool label_shown(textType text) const {
    // The label is picked by the enum's numeric value, so the banner's _text entries must stay in
    // the order of textType.
    return banner()->_text.at(static_cast<size_t>(text))->game_object().active_self();
  }
  // Nothing of any outcome has happened.
  void expect_unchanged(const char* scene) {
    EXPECT_FALSE(rt_.quit_requested());
    EXPECT_EQ(rt_.active_scene(), scene);
    // A phone in the lobby has not connected in this suite, so its connection and remembered
    // address are checked only for the other scenes.
    if (GetParam().role == BuildRole::Phone && std::string_view(scene) != kSceneLobby) {
      EXPECT_TRUE(local_.is_client_connected());
      EXPECT_EQ(Manager::state().lastConnectionIp, "127.0.0.1");
    }
  }
};

TEST_P(LeaveTest, FirstPressShowsTheTextAndASecondInsideTheWindowActs) {
  const LeaveCase& c = GetParam();
  Manager::ManualDisconnect();
  frames(1);
  for (textType t : {textType::Exit, textType::Disco, textType::Lobby})
    EXPECT_EQ(label_shown(t), t == c.text) << static_cast<int>(t);
  expect_unchanged(c.scene);

  // 20 frames are 0.4 s, short enough for the second press to fall inside the confirmation window
  // opened by the first.
  frames(20);
  Manager::ManualDisconnect();
  frames(2);
  switch (c.outcome) {
    case Outcome::Quit:
      EXPECT_TRUE(rt_.quit_requested());
      break;
    case Outcome::Disconnect:
      EXPECT_FALSE(rt_.quit_requested());
      // Address and key must both be forgotten. If the address stayed, the lobby would take the
      // stop for a lost connection and go back to the same desktop.
      EXPECT_TRUE(Manager::state().lastConnectionIp.empty());
      EXPECT_TRUE(Manager::state().lastConnectionKey.empty());
      EXPECT_FALSE(local_.active());
      EXPECT_EQ(rt_.active_scene(), kSceneLobby);
      // 4 s in the lobby is longer than the 3.0 s between checks, so a reconnection made by a
      // later check would show up here too.
      frames(200);
      EXPECT_EQ(rt_.active_scene(), kSceneLobby) << "no remembered address: the phone stays";
      EXPECT_FALSE(local_.active());
      break;
    case Outcome::BackToGame:
      EXPECT_FALSE(rt_.quit_requested());
      EXPECT_EQ(rt_.active_scene(), kSceneGame);
      EXPECT_TRUE(local_.is_server());
      // Cubezap is left by changing scene alone. A server restart on the way to Game would have
      // dropped the phone and made this 0.
      EXPECT_EQ(connected_phones(), 1) << "the server and its phone are untouched";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    DecisionTable, LeaveTest,
    ::testing::Values(
        LeaveCase{"PhoneLobby", BuildRole::Phone, kSceneLobby, textType::Exit, Outcome::Quit},
        LeaveCase{"PhoneGame", BuildRole::Phone, kSceneGame, textType::Disco, Outcome::Disconnect},
        LeaveCase{"DesktopLobby", BuildRole::Desktop, kSceneLobby, textType::Exit, Outcome::Quit},
        LeaveCase{"DesktopGame", BuildRole::Desktop, kSceneGame, textType::Exit, Outcome::Quit},
        LeaveCase{"DesktopCubezap", BuildRole::Desktop, kSceneCubezap, textType::Lobby,
                  Outcome::BackToGame}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, LeaveWithoutABannerIsRefusedWithAnErrorLine) {
  boot(BuildRole::Phone);
  for (const auto& root : rt_.roots())
    if (root->name() == "ShellCanvas") rt_.destroy(*root);
  frames(1);
  ASSERT_FALSE(banner());
  LogCapture log;
  Manager::ManualDisconnect();
  // Both calls come without a frame between them, so with a banner they would be a press and its
  // confirmation. Without one, nothing may be confirmed: each call logs its own error and the
  // second does not quit.
  Manager::ManualDisconnect();
  EXPECT_EQ(log.count_containing(LogLevel::Error, "no confirmation banner"), 2);
  EXPECT_FALSE(rt_.quit_requested());
}

struct EscapeCase {
  BuildRole role;
  bool quits;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
  *os << role_label(c.role);
}

class EscapeKey : public ConnectionFixture, public ::testing::WithParamInterface<EscapeCase> {
 protected:
  // Press and release both arrive before the frame, so the key is already up when the scene looks
  // at it. The request must come from the recorded press, not from the key being held.
  void press_escape() {
    input_.press_key(Key::Escape);
    input_.release_key(Key::Escape);
    frames(1);
  }
};

TEST_P(EscapeKey, IsThePhonesLeaveRequestAndNothingOnTheDesktop) {
  boot(GetParam().role);
  frames(1);
  press_escape();
  EXPECT_EQ(banner()->doneOnce, GetParam().quits) << "the first press opens the window";
  EXPECT_FALSE(rt_.quit_requested());
  // 5 frames are 0.1 s, so the second press still falls inside the window the first one opened.
  frames(5);
  press_escape();
  EXPECT_EQ(rt_.quit_requested(), GetParam().quits);
}

INSTANTIATE_TEST_SUITE_P(Roles, EscapeKey,
                         ::testing::Values(EscapeCase{BuildRole::Phone, true},
                                           EscapeCase{BuildRole::Desktop, false}),
                         [](const auto& info) { return role_label(info.param.role); });

// --- pause and resume -----------------------------------------------------------------------

TEST_F(ManagerTest, PhoneResumeDropsTheConnectionAndTheLobbyReconnectsToTheSameDesktop) {
  boot_phone_with_desktop();
  Manager::Connect("127.0.0.1");
  frames(5);
  ASSERT_EQ(rt_.active_scene(), kSceneGame);
  ASSERT_EQ(remote_.connection_slots()[0]->id, 1u);

  rt_.application_pause(true);
  frames(2);
  EXPECT_TRUE(local_.is_client_connected()) << "a pause alone changes nothing";

  const int initialised = discovery_.initialise_calls;
  // Resuming drops the client within this call, without waiting for a frame. The address stays
  // remembered, unlike after a confirmed leave, and that is what lets the lobby reconnect.
  rt_.application_pause(false);
  EXPECT_FALSE(local_.active()) << "dropped at once";
  EXPECT_EQ(Manager::state().lastConnectionIp, "127.0.0.1");
  frames(1);
  EXPECT_EQ(rt_.active_scene(), kSceneLobby);
  frames(6);
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
  EXPECT_TRUE(local_.is_client_connected());
  EXPECT_GT(discovery_.initialise_calls, initialised) << "listening restarted";
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Listener);
  // The desktop must hold exactly one phone, under connection id 2. Id 1 would mean the old
  // connection had survived, and two occupied slots that it had not been released.
  int phones = 0;
  for (const auto& slot : remote_.connection_slots())
    if (slot) {
      ++phones;
      EXPECT_EQ(slot->id, 2u) << "a new connection to the same desktop";
    }
  EXPECT_EQ(phones, 1);
}

// --- rejoining a desktop that comes back ----------------------------------------------------

class RejoinTest : public ManagerTest {
 protected:
  // Connected to the desktop, which then stops; the phone's reconnection at the lobby's start
  // fails, so it waits in the lobby, listening.
  void lose_the_desktop() {
    boot_phone_with_desktop();
    Manager::Connect("127.0.0.1");
    frames(5);
    ASSERT_EQ(rt_.active_scene(), kSceneGame);
    ASSERT_TRUE(local_.server_identity());
    // Read while connected, because the key and the port are needed after the desktop has stopped:
    // desktop_returns() must come back as the same desktop in the same place.
    desktop_key_ = local_.server_identity()->fingerprint;
    EXPECT_EQ(Manager::state().lastConnectionKey, desktop_key_) << "the key the desktop proved";
    port_ = remote_.server_port();
    remote_.stop_server();
    frames(200);  // longer than a connection attempt may take
    ASSERT_EQ(rt_.active_scene(), kSceneLobby);
    ASSERT_FALSE(local_.active()) << "nobody answered the reconnection";
  }
  // The desktop runs again on its port and announces itself with `key` (its own by default).
  void desktop_returns(std::optional<std::string> key = std::nullopt) {
    remote_.config().port = port_;
    ASSERT_TRUE(remote_.start_server());
    // Without an argument the desktop announces its own key. A key that is passed in is announced
    // as it is, even an empty one, so the "no key" case is not replaced by the default.
    discovery_.hear("127.0.0.1", "Desk", key.value_or(desktop_key_));
    frames(10);
  }
  void SetUp() override {
    ManagerTest::SetUp();
    // The phone paired with this desktop and with another one (kOtherPairedKey); another key
    // under the desktop's name is not verified.
    discovery_.set_pairing_check([this](const ReceivedAnnouncement& e) {
      if (e.identity_fingerprint == desktop_key_ || e.identity_fingerprint == kOtherPairedKey)
        return DesktopPairing::Paired;
      return DesktopPairing::NotVerified;
    });
  }
  // This key passes the pairing check but differs from lastConnectionKey, so only the comparison
  // with the desktop last joined can turn it down.
  static inline const std::string kOtherPairedKey = std::string(64, 'c');
  std::string desktop_key_;
  std::uint16_t port_ = 0;
};

TEST_F(RejoinTest, ByDefaultThePhoneRejoinsARestartedDesktopWhenItAnnouncesItselfAgain) {
  ASSERT_FALSE(prefs_.has_key(NetworkReConnect::kAutoRejoinKey)) << "AutoRejoin is on by default";
  ASSERT_NO_FATAL_FAILURE(lose_the_desktop());
  // Heard before the failed attempt: does not count once listening restarted.
  EXPECT_TRUE(discovery_.table()->empty());
  ASSERT_NO_FATAL_FAILURE(desktop_returns());
  EXPECT_TRUE(local_.is_client_connected());
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
}

TEST_F(RejoinTest, AnAnnouncementWithoutThePairedKeyIsNotRejoined) {
  prefs_.set_int(NetworkReConnect::kAutoRejoinKey, 1);
  ASSERT_NO_FATAL_FAILURE(lose_the_desktop());
  // Not verified, announcing no key, or paired but another desktop than the one last joined.
  for (const std::string& key : {std::string(64, 'b'), std::string(), kOtherPairedKey}) {
    ASSERT_NO_FATAL_FAILURE(desktop_returns(key));
    EXPECT_FALSE(local_.active()) << "key \"" << key << "\"";
    // Stopped in each round so that the next desktop_returns() can start it again on the same
    // port. The own-key return after the loop then shows that the key alone held the phone back,
    // not the address or the port.
    remote_.stop_server();
  }
  // The same address announcing the paired key again is rejoined.
  ASSERT_NO_FATAL_FAILURE(desktop_returns());
  EXPECT_TRUE(local_.is_client_connected());
}

TEST_F(RejoinTest, TurnedOffOrAfterLeavingOnPurposeThePhoneStaysInTheLobby) {
  prefs_.set_int(NetworkReConnect::kAutoRejoinKey, 0);
  ASSERT_NO_FATAL_FAILURE(lose_the_desktop());
  ASSERT_NO_FATAL_FAILURE(desktop_returns());
  EXPECT_FALSE(local_.active()) << "AutoRejoin 0 waits for the lobby's own tries";

  // The setting is turned on and the address and key are cleared before the next frame. The
  // desktop is serving and was just heard, so only the missing address and key keep the phone from
  // joining.
  prefs_.set_int(NetworkReConnect::kAutoRejoinKey, 1);
  Manager::state().lastConnectionIp.clear();  // what a confirmed leave does
  Manager::state().lastConnectionKey.clear();
  frames(10);
  EXPECT_FALSE(local_.active());
  EXPECT_EQ(rt_.active_scene(), kSceneLobby);
}

// --- trying again after a passing refusal ----------------------------------------------------

class RetryTest : public ManagerTest {
 protected:
  // A phone in the lobby asks the other side, serving with `configure` applied, to connect, and
  // runs until that attempt has ended.
  void connect_and_fail(const std::function<void(NetworkConfig&)>& configure) {
    boot(BuildRole::Phone);
    // The limits must be in place before the server starts. The port is read afterwards, because
    // port 0 leaves the choice to the transport and the phone needs the actual number.
    configure(remote_.config());
    ASSERT_TRUE(remote_.start_server());
    port_ = remote_.server_port();
    local_.config().port = port_;
    frames(kFirstCheckFrames);
    Manager::Connect("127.0.0.1");
    ASSERT_NO_FATAL_FAILURE(run_until_stopped());
  }
  // Runs until the client that runs now has stopped (at most 10 s of frames).
  void run_until_stopped() {
    // Waits for an attempt to begin before waiting for its end. Between tries the client is idle,
    // and without this first loop the method would return before the scheduled try had started.
    for (int i = 0; i < 500 && !local_.active(); ++i) frames(1);
    ASSERT_TRUE(local_.active()) << "no attempt started";
    for (int i = 0; i < 500 && local_.active(); ++i) frames(1);
    ASSERT_FALSE(local_.active()) << "the attempt did not end";
    frames(1);  // the lobby sees it end
  }
  NetworkReConnect& reconnect() const {
    // Looked up on every call, since the component exists only while the lobby is loaded and a
    // reference kept across a scene change would outlive it.
    NetworkReConnect* r = rt_.find_first_active<NetworkReConnect>();
    EXPECT_NE(r, nullptr);
    return *r;
  }
  std::string status() const {
    const Text* text = reconnect()._statusText.get();
    // The placeholder keeps a missing text object apart from an empty line, so a test that expects
    // "" fails when there is no status line at all.
    return text ? text->text : "(no status line)";
  }
  std::uint16_t port_ = 0;
};

TEST_F(RetryTest, AFullDesktopIsTriedAgainAfterAGrowingPauseShownInTheLobbyUntilItHasRoom) {
  ASSERT_NO_FATAL_FAILURE(connect_and_fail([](NetworkConfig& c) { c.max_connections = 0; }));
  EXPECT_EQ(local_.last_client_stop(), ClientStopReason::ServerFull);
  ASSERT_TRUE(reconnect().retry_scheduled());
  const double first_pause_s = reconnect().retry_in_s();
  // A range and not an exact value, as the pause may already be counting down when it is read.
  // Anything above 0.5 s and up to 1.0 s must still be shown as "1 s".
  EXPECT_GT(first_pause_s, 0.5);
  EXPECT_LE(first_pause_s, 1.0);
  EXPECT_NE(status().find("as many phones as it can"), std::string::npos) << status();
  EXPECT_NE(status().find("Trying again in 1 s"), std::string::npos) << status();

  // The second try is refused as well, and the pause grows.
  ASSERT_NO_FATAL_FAILURE(run_until_stopped());
  ASSERT_TRUE(reconnect().retry_scheduled());
  EXPECT_GT(reconnect().retry_in_s(), first_pause_s);

  // The desktop makes room (started again with a phone slot): the next try gets in.
  remote_.stop_server();
  remote_.config().max_connections = 1;
  // The phone's next try goes to the port it already knows, so the desktop has to return on that
  // one and not on a newly chosen port.
  remote_.config().port = port_;
  ASSERT_TRUE(remote_.start_server());
  for (int i = 0; i < 300 && rt_.active_scene() != kSceneGame; ++i) frames(1);
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
  EXPECT_TRUE(local_.is_client_connected());
}

TEST_F(RetryTest, AStopThatDoesNotPassIsShownAndNotTriedAgain) {
  // A desktop of another protocol version refuses every phone of this one.
  ASSERT_NO_FATAL_FAILURE(connect_and_fail([](NetworkConfig& c) { c.protocol_version += 1; }));
  EXPECT_EQ(local_.last_client_stop(), ClientStopReason::VersionMismatch);
  EXPECT_FALSE(reconnect().retry_scheduled());
  EXPECT_NE(status().find("another version of tiltaim"), std::string::npos) << status();
  // 500 frames are 10 s, at least ten times the first pause after a full desktop, so a wrongly
  // scheduled try would have begun by then.
  for (int i = 0; i < 500; ++i) {
    frames(1);
    ASSERT_FALSE(local_.active()) << "tried again after " << i << " frames";
  }
}

TEST_F(RetryTest, LeavingOnPurposeOrPickingAnotherDesktopCancelsTheScheduledTry) {
  for (const bool leave : {true, false}) {
    SCOPED_TRACE(leave ? "left on purpose" : "picked another desktop");
    ASSERT_NO_FATAL_FAILURE(connect_and_fail([](NetworkConfig& c) { c.max_connections = 0; }));
    ASSERT_TRUE(reconnect().retry_scheduled());
    // Only the remembered address is changed, without ManualDisconnect or Connect. The scheduled
    // try must notice by itself that its address is no longer the current one, and not rely on
    // those calls to cancel it.
    if (leave)
      Manager::state().lastConnectionIp.clear();  // what a confirmed disconnect does
    else
      Manager::state().lastConnectionIp = "127.0.0.2";  // the remembered address of a new pick
    frames(1);
    EXPECT_FALSE(reconnect().retry_scheduled());
    EXPECT_EQ(status(), "");
    // The next round starts the server again through connect_and_fail(), so the refusing one must
    // be stopped first.
    remote_.stop_server();
  }
}

TEST_F(ManagerTest, DesktopResumeRestartsBroadcastingAndKeepsServingItsPhone) {
  boot_desktop_with_phone();
  // Kept to recognise the connection later: the same id after the resume means the phone stayed
  // connected, where a count of 1 alone would also fit a quick reconnection.
  const auto connection = local_.connection_slots()[0]->id;
  const size_t starts = discovery_.starts.size();
  LogCapture log;
  rt_.application_pause(true);
  rt_.application_pause(false);
  frames(5);
  EXPECT_EQ(discovery_.starts.size(), starts + 1);
  EXPECT_EQ(discovery_.mode(), DiscoveryMode::Broadcaster);
  EXPECT_TRUE(local_.is_server());
  ASSERT_EQ(connected_phones(), 1);
  EXPECT_EQ(local_.connection_slots()[0]->id, connection);
  EXPECT_TRUE(remote_.is_client_connected());
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
  // Catches a server that was stopped and started again within the 5 frames, which its state at
  // the end would not show.
  EXPECT_EQ(log.count(LogLevel::Info, "server stopped"), 0);
}

// --- diagnostics ----------------------------------------------------------------------------

TEST_F(ManagerTest, LogsTheRegistryWheneverItsPlayersChangeEvenAtTheSameCount) {
  boot(BuildRole::Desktop);
  LogCapture log;
  GameObject& first = rt_.create_object("first");
  NetworkPlayerManager::AddPlayer(first);
  frames(2);
  EXPECT_EQ(log.count(LogLevel::Info, "player registry: 1 player"), 1);
  NetworkPlayerManager::RemovePlayer(first);
  rt_.destroy_immediate(first);
  // Removing the first player and adding the second happen without a frame between them, so the
  // registry holds 1 player at both looks. Only a comparison of the players themselves, not of
  // their number, sees the change.
  NetworkPlayerManager::AddPlayer(rt_.create_object("second"));
  frames(2);
  EXPECT_EQ(log.count(LogLevel::Info, "player registry: 1 player"), 2);
  // Two lines in total: the moment when the registry was empty falls between frames and is not
  // logged.
  EXPECT_EQ(log.count_containing(LogLevel::Info, "player registry"), 2);
}

// --- scenes ---------------------------------------------------------------------------------

TEST_F(ManagerTest, OneManagerOutlivesSceneLoadsAndTheReconnectLivesInTheLobby) {
  boot(BuildRole::Phone);
  Ref<Manager> manager(rt_.find_first_active<Manager>());
  frames(10);
  // About 0.2 s has gathered by now. The whole test stays well below the 1.0 s of the first check,
  // so the timer is not reset and can only grow.
  const float timer = manager->currentTimer;
  for (const char* scene : {kSceneGame, kSceneLobby, kSceneCubezap, kSceneLobby}) {
    rt_.load_scene_now(scene);
    EXPECT_EQ(rt_.find_first_active<NetworkReConnect>() != nullptr, scene == kSceneLobby) << scene;
  }
  frames(1);
  ASSERT_TRUE(manager);
  size_t managers = 0;
  // Counts the components on the root objects instead of asking for the first active manager, so a
  // duplicate left behind by one of the four loads would be found.
  for (const auto& root : rt_.roots()) managers += root->count_components<Manager>();
  EXPECT_EQ(managers, 1u);
  // A manager made by the last scene load would have counted a single frame, 0.02 s, and fallen
  // short of the earlier reading.
  EXPECT_GT(manager->currentTimer, timer) << "the same manager kept counting";
}

}  // namespace
}  // namespace tiltaim
