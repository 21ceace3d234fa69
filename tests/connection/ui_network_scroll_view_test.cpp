// The server browser and connection guide: guide states by role, panels, list rebuilds on every
// change of the entries, pairing marks, the guide's connect button, and the log lines tests
// read.
#include <gtest/gtest.h>

#include "connection/announced_pairing.h"
#include "connection/trusted_devices.h"
#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "connection_fixture.h"
#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/ui/animator.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "core/ui/theme.h"
#include "core/utf16.h"

namespace tiltaim {
namespace {

using test::ConnectionFixture;
using Manager = PersonalNetworkManager;

// Feeds announcements, reachability and connection changes into the fixture's objects, steps
// frames, and reads back what the browser made of them: guide state, active panel, entry labels
// and log lines. The browser takes up most changes during a frame, so a test must step at least
// one between cause and check. Entries are destroyed and built anew when the list changes; tests
// therefore fetch them again by index after stepping, or hold a Ref to learn whether one survived.
// The panel helpers rely on the panels being listed in the order of the TutorialState values.
class BrowserTest : public ConnectionFixture {
 protected:
  TutorialState state() const { return browser()->CurrentTutorialState(); }
  GameObject& content() const { return *browser()->_scrollViewContent.get(); }
  UINetworkButton* entry(size_t index) const {
    // The index must exist, so tests assert the child count before they ask for an entry whose
    // presence is in question.
    return content().child(index).get_component_in_children<UINetworkButton>();
  }
  std::string label(size_t index) const { return entry(index)->_text->text; }
  // A panel's position here must equal the number of its TutorialState, because the tests compare
  // shown_panel() with the state cast to int. ServerFound, for example, is at index 2.
  std::vector<GameObject*> panels() const {
    const UINetworkScrollView* b = browser();
    return {b->_tutorialPanelNoNetwork.get(), b->_tutorialPanelLookingForServer.get(),
            b->_tutorialPanelServerFound.get(), b->_tutorialPanelConnectionInProgress.get(),
            b->_tutorialPanelConnected.get()};
  }
  // The index of the only active panel, -1 for none, -2 for more than one.
  int shown_panel() const {
    int shown = -1;
    const auto all = panels();
    // Once two panels are active the result is -2 and stays there: a third finds shown different
    // from -1 and sets -2 again.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i]->active_self()) shown = shown == -1 ? static_cast<int>(i) : -2;
    return shown;
  }
};

TEST_F(BrowserTest, PhoneGuideFollowsDiscoveryReachabilityAndTheClient) {
  set_build_role(BuildRole::Phone);
  rt_.load_scene_now(kSceneLobby);
  EXPECT_EQ(state(), TutorialState::None);
  EXPECT_EQ(shown_panel(), -1) << "None shows no panel";
  // Set before discovery has a table, to show that the missing table is looked at before
  // reachability. The same value gives NoNetwork further down, once discovery is listening.
  app_.reachable = false;
  frames(1);
  EXPECT_EQ(state(), TutorialState::LookingForServer) << "no table yet, whatever the network";
  EXPECT_EQ(shown_panel(), static_cast<int>(TutorialState::LookingForServer));

  ASSERT_TRUE(remote_.start_server());
  // The loopback server chooses its own port, so the phone has to be told it before the connect
  // button is pressed.
  local_.config().port = remote_.server_port();
  frames(kFirstCheckFrames);
  EXPECT_EQ(state(), TutorialState::NoNetwork) << "listening, nothing heard, mobile data only";
  app_.reachable = true;
  frames(1);
  EXPECT_EQ(state(), TutorialState::LookingForServer);
  discovery_.hear("127.0.0.1", "Desk");
  frames(1);
  EXPECT_EQ(state(), TutorialState::ServerFound);
  EXPECT_EQ(shown_panel(), static_cast<int>(TutorialState::ServerFound));

  // Started only now, so that it counts the lines of the press and not those of the earlier state
  // changes.
  LogCapture log;
  browser()->ButtonConnectToSelected();
  frames(1);
  EXPECT_EQ(log.count(LogLevel::Info, "guide: ConnectionInProgress"), 1);
}

TEST_F(BrowserTest, PhoneGuideFallsBackFromConnectingWhenTheAttemptFails) {
  boot(BuildRole::Phone);
  frames(kFirstCheckFrames);
  discovery_.hear("127.0.0.1", "Desk");  // nothing listens on the loopback wire
  frames(1);
  Manager::Connect("127.0.0.1");
  // Called directly to evaluate the guide while the attempt is still open; a whole frame would
  // also run the failure, and ConnectionInProgress would never be seen.
  browser()->ClientUpdate();
  EXPECT_EQ(state(), TutorialState::ConnectionInProgress);
  frames(1);  // the attempt fails at once on the loopback wire
  EXPECT_FALSE(local_.active());
  // The failed attempt leaves the announcement in the table, so the guide goes back to ServerFound
  // and not to LookingForServer.
  EXPECT_EQ(state(), TutorialState::ServerFound);
}

// The desktop's guide lives in the lobby; it is seen there when the desktop goes back to it.
TEST_F(BrowserTest, DesktopGuideShowsConnectedWhileAPhoneHoldsASlot) {
  boot_desktop_with_phone();
  rt_.load_scene_now(kSceneLobby);
  frames(1);
  EXPECT_EQ(state(), TutorialState::Connected);
  EXPECT_EQ(content().child_count(), 0u) << "the desktop's list is never built";
  remote_.stop_client();
  frames(3);
  EXPECT_EQ(connected_phones(), 0);
  EXPECT_EQ(state(), TutorialState::LookingForServer);
  // With no phone holding a slot, the desktop's guide depends on reachability.
  app_.reachable = false;
  frames(1);
  EXPECT_EQ(state(), TutorialState::NoNetwork);
}

TEST_F(BrowserTest, SettingTheCurrentStateAgainHidesAndShowsNothing) {
  boot(BuildRole::Phone);
  browser()->CurrentTutorialState(TutorialState::ServerFound);
  // Switched on by hand as a marker: if setting the same state applied the panels again, this one
  // would be hidden.
  panels()[0]->set_active(true);
  LogCapture log;
  browser()->CurrentTutorialState(TutorialState::ServerFound);
  EXPECT_TRUE(panels()[0]->active_self());
  EXPECT_TRUE(panels()[2]->active_self());
  EXPECT_EQ(log.lines().size(), 0u);
  // A real change hides every other panel, the marker included, or shown_panel() would return -2.
  browser()->CurrentTutorialState(TutorialState::Connected);
  EXPECT_EQ(shown_panel(), static_cast<int>(TutorialState::Connected));
  browser()->CurrentTutorialState(TutorialState::None);
  EXPECT_EQ(shown_panel(), -1);
}

TEST_F(BrowserTest, ListIsRebuiltInFirstHeardOrderWheneverItsEntriesChange) {
  boot(BuildRole::Phone);
  frames(kFirstCheckFrames);
  LogCapture log;
  discovery_.hear("10.0.0.7", "Desk B");
  frames(1);
  // The log writes the label's line break as a backslash and an n, which keeps the whole list on
  // one line; entries are separated by " | ".
  EXPECT_EQ(log.count(LogLevel::Info, "server list: 1 entry: Desk B\\n10.0.0.7"), 1);
  EXPECT_EQ(log.count(LogLevel::Info, "guide: ServerFound"), 1);
  // Both the name and the address sort before those of the first entry, so a sorted list would put
  // this one on top.
  discovery_.hear("10.0.0.5", "Desk A");
  frames(1);
  ASSERT_EQ(content().child_count(), 2u);
  EXPECT_EQ(label(0), "Desk B\n10.0.0.7");
  EXPECT_EQ(label(1), "Desk A\n10.0.0.5");
  EXPECT_EQ(log.count(LogLevel::Info,
                      "server list: 2 entries: Desk B\\n10.0.0.7 | Desk A\\n10.0.0.5"),
            1);

  // Announcing again with nothing new keeps the entries as they are.
  Ref<UINetworkButton> kept(entry(0));
  discovery_.hear("10.0.0.7", "Desk B");
  frames(3);
  // A Ref reads as false once its object is destroyed, which tells a kept entry from a rebuilt one
  // with the same label.
  EXPECT_TRUE(kept);

  // A new name with the count unchanged shows at once, in the same place.
  discovery_.hear("10.0.0.7", "Renamed");
  frames(1);
  EXPECT_FALSE(kept);
  ASSERT_EQ(content().child_count(), 2u);
  EXPECT_EQ(label(0), "Renamed\n10.0.0.7");
  EXPECT_EQ(label(1), "Desk A\n10.0.0.5");
  EXPECT_EQ(log.count(LogLevel::Info,
                      "server list: 2 entries: Renamed\\n10.0.0.7 | Desk A\\n10.0.0.5"),
            1);
}

TEST_F(BrowserTest, PairedAndNotVerifiedDesktopsAreMarkedInTheirHeardOrder) {
  const std::string paired_key(64, 'a');
  // Stands in for the check over the trusted list. The key decides first; a desktop with another
  // key but the paired name is NotVerified. Announcement data is the name in UTF-16LE, so the name
  // is encoded before comparing.
  discovery_.set_pairing_check([&](const ReceivedAnnouncement& e) {
    if (e.identity_fingerprint == paired_key) return DesktopPairing::Paired;
    return e.data == encode_utf16le("Office") ? DesktopPairing::NotVerified
                                              : DesktopPairing::Unpaired;
  });
  boot(BuildRole::Phone);
  frames(kFirstCheckFrames);
  discovery_.hear("10.0.0.9", "Stranger", std::string(64, 'f'));
  // The paired desktop is heard between the two others, so moving it to the top or the end would
  // show in the labels.
  discovery_.hear("10.0.0.7", "Office", paired_key);
  discovery_.hear("10.0.0.8", "Office", std::string(64, 'b'));
  frames(1);
  ASSERT_EQ(content().child_count(), 3u);
  EXPECT_EQ(label(0), "Stranger\n10.0.0.9");
  EXPECT_EQ(label(1), "Office [paired]\n10.0.0.7");
  EXPECT_EQ(label(2), "Office [not verified]\n10.0.0.8");
  EXPECT_EQ(entry(1)->Pairing(), DesktopPairing::Paired);
  EXPECT_EQ(entry(2)->Pairing(), DesktopPairing::NotVerified);
}

TEST_F(BrowserTest, APressedDesktopStaysShownAsPressedAcrossRebuilds) {
  boot(BuildRole::Phone);
  frames(kFirstCheckFrames);
  discovery_.hear("10.0.0.7", "Desk A");
  discovery_.hear("10.0.0.8", "Desk B");
  frames(2);
  entry(1)->ButtonConnect();
  // A third desktop forces a rebuild, so entry(1) below is a new object and its pressed look must
  // have been carried over from the old one.
  discovery_.hear("10.0.0.9", "Desk C");
  frames(2);
  ASSERT_EQ(content().child_count(), 3u);
  EXPECT_FALSE(entry(0)->Pressed());
  EXPECT_TRUE(entry(1)->Pressed());
  EXPECT_EQ(entry(1)->_image->colour, entry(1)->_colorConnect);
  EXPECT_FALSE(entry(2)->Pressed());
}

TEST_F(BrowserTest, RestartedDiscoveryEmptiesTheGuideAtOnceAndTheListAtTheNextRefresh) {
  boot(BuildRole::Phone);
  frames(kFirstCheckFrames);
  discovery_.hear("10.0.0.5", "Desk A");
  frames(1);
  Ref<UINetworkButton> old(entry(0));
  rt_.find_first_active<Manager>()->start_routine(Manager::CheckBroadcast(Manager::Reset::Force));
  frames(1);  // the restart lands after this frame's evaluation
  // Checked first, so that the empty list below can be put down to the restart and not to some
  // other cause.
  ASSERT_TRUE(discovery_.table()->empty());
  frames(1);
  EXPECT_EQ(state(), TutorialState::LookingForServer);
  EXPECT_EQ(content().child_count(), 0u);
  EXPECT_FALSE(old) << "destroyed at the end of the frame";
}

TEST_F(BrowserTest, ConnectButtonWithAnEmptyListLooksInactiveAndOnlyPlaysTheHint) {
  boot(BuildRole::Phone);
  frames(kFirstCheckFrames);
  // The button is not part of the list and is not rebuilt with it, so these references stay good
  // over the frames below.
  const Image& look = *browser()->_connectButtonImage.get();
  const Text& caption = *browser()->_connectButtonCaption.get();
  EXPECT_EQ(look.colour, theme::kPanelRaised);
  EXPECT_EQ(caption.colour, theme::kTextMuted);
  Animator* animator = browser()->_tutorialAnimator.get();
  browser()->ButtonConnectToSelected();
  // The press only sets the trigger; the animator enters the state during the next frame.
  EXPECT_TRUE(animator->is_trigger_set("Tuto"));
  EXPECT_FALSE(local_.active());
  frames(1);
  EXPECT_TRUE(animator->is_in_state("Tuto"));

  discovery_.hear("10.0.0.5", "Desk");
  frames(2);  // listed, then the button follows
  EXPECT_EQ(look.colour, theme::kAccent);
  EXPECT_EQ(caption.colour, theme::kText);
  discovery_.stop();  // a restart of discovery: a new, empty table
  ASSERT_TRUE(discovery_.initialise());
  ASSERT_TRUE(discovery_.start_as_listener());
  // As above, one frame for the list to empty and one for the button to follow it.
  frames(2);
  EXPECT_EQ(content().child_count(), 0u);
  EXPECT_EQ(look.colour, theme::kPanelRaised);
}

TEST_F(BrowserTest, ConnectButtonPressesTheFirstEntry) {
  boot_phone_with_desktop();
  // Heard first, so it is entry 0, and its address is the one where the fixture's desktop listens.
  discovery_.hear("127.0.0.1", "Desk A");
  discovery_.hear("10.0.0.5", "Desk B");
  frames(2);  // built, then started
  browser()->ButtonConnectToSelected();
  EXPECT_EQ(Manager::state().lastConnectionIp, "127.0.0.1");
  EXPECT_EQ(entry(0)->_image->colour, entry(0)->_colorConnect);
  EXPECT_NE(entry(1)->_image->colour, entry(1)->_colorConnect);
  // Enough frames for the connection to complete and the game scene to load.
  frames(5);
  EXPECT_TRUE(local_.is_client_connected());
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
}

TEST_F(BrowserTest, EntryPressedWhileConnectingTakesItsColourButDoesNotConnect) {
  boot_phone_with_desktop();
  discovery_.hear("127.0.0.1", "Desk A");
  discovery_.hear("10.0.0.5", "Desk B");
  frames(2);
  entry(0)->ButtonConnect();
  // Pressed with no frame in between, so the first attempt is still open. The last address must
  // stay that of the first entry.
  entry(1)->ButtonConnect();
  EXPECT_EQ(Manager::state().lastConnectionIp, "127.0.0.1");
  EXPECT_EQ(entry(1)->_image->colour, entry(1)->_colorConnect);
}

// A desktop that trusts no phone: every phone that finishes its handshake waits as a pairing
// request.
class TrustNoOne final : public PeerTrust {
 public:
  // Ignores both arguments, and remember() keeps nothing, so pairing once would not make a later
  // check pass.
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Unknown;
  }
  void remember(std::string_view, std::string_view) override {}
};

// The entry of a paired desktop lists every address that announces its key; only the desktop
// can prove the key, so a press tries the addresses in turn: one posing under the desktop's
// name (the layer sees another key under a known name and stops), one under another name (it
// asks to pair: the browser stops it, it did not prove the entry's key), one where nobody
// answers, then the desktop.
TEST_F(BrowserTest, APairedDesktopsAddressesAreTriedInTurnUntilOneProvesItsKey) {
  TrustedDevices known(prefs_, TrustedList::Desktops);
  // Computed from the real desktop's public key, so only the layer holding that identity can prove
  // it in the handshake.
  const std::string office_key =
      fingerprint_of(test::test_crypto(), remote_.config().identity.public_key);
  known.remember("Office", office_key);
  // The phone's layer and the browser's pairing marks use the same list, so an entry marked as
  // paired is also one whose key the layer knows.
  local_.config().trust = &known;
  discovery_.set_pairing_check(pairing_check_for(known));
  TrustNoOne no_one;
  // Starts from the other side's configuration and changes only trust and name. The layers keep a
  // pointer to no_one, which is declared before them and so outlives them.
  const auto posing_config = [&](const char* name) {
    NetworkConfig config = other_side_config();
    config.trust = &no_one;
    config.device_name = name;
    return config;
  };
  NetworkLayer same_name(std::make_unique<LoopbackTransport>(wire_), posing_config("Office"));
  NetworkLayer other_name(std::make_unique<LoopbackTransport>(wire_), posing_config("Spare"));
  ASSERT_TRUE(same_name.start_server());
  ASSERT_TRUE(other_name.start_server());
  // The fixture does not know these two layers; without this hook nothing would service them and
  // they would never answer the phone.
  rt_.add_pre_frame_hook([&] {
    same_name.service(0.0);
    other_name.service(0.0);
  });
  boot_phone_with_desktop();
  // All four share the loopback host and differ only in port. Port 1 is the address where nobody
  // answers.
  const auto at = [](std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); };
  // The copies were heard first, so one of them leads the entry.
  for (const std::string& address : {at(same_name.server_port()), at(other_name.server_port()),
                                     at(1), at(remote_.server_port())})
    discovery_.hear(address, "Office", office_key);
  frames(2);
  // Four announcements of one paired key make one entry, labelled with the address heard first and
  // the count of the rest: 4 - 1 = 3.
  ASSERT_EQ(content().child_count(), 1u);
  EXPECT_EQ(label(0), "Office [paired]\n" + at(same_name.server_port()) + " (+3 more)");

  LogCapture log;
  entry(0)->ButtonConnect();
  // Stops as soon as the phone is connected; the limit makes a failed search end in the assertion
  // below instead of running forever.
  for (int frame = 0; frame < 100 && !local_.is_client_connected(); ++frame) frames(1);
  ASSERT_TRUE(local_.is_client_connected());
  EXPECT_EQ(local_.server_identity()->fingerprint, office_key);
  EXPECT_EQ(Manager::state().lastConnectionIp, at(remote_.server_port()));
  // Only the copy with another name gets as far as proving a different key to the browser. The one
  // posing as "Office" is stopped earlier, by the layer.
  EXPECT_EQ(log.count_containing(LogLevel::Warning,
                                 "the desktop at " + at(other_name.server_port()) +
                                     " announced the key of \"Office\" but proved another"),
            1);
  // Addresses count from 1 in the order heard: same name, other name, port 1, then the real
  // desktop.
  EXPECT_EQ(log.count_containing(LogLevel::Info, "address 4 of those announcing its key"), 1);
  frames(2);
  EXPECT_EQ(rt_.active_scene(), kSceneGame);
  EXPECT_EQ(known.entries().size(), 1u) << "no other desktop was paired on the way";

  // The layer and the pairing check both refer to known, which ends with this test while the
  // fixture lives on, so the client is stopped first and both are then detached from it.
  local_.stop_client();
  local_.config().trust = &test::trust_everyone();
  discovery_.set_pairing_check(nullptr);
}

}  // namespace
}  // namespace tiltaim
