// The server browser and connection guide: guide states by role, panels, list rebuilds on every
// change of the entries, pairing marks, the guide's connect button, and the log lines tests
// read.
#include <gtest/gtest.h>

#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "connection_fixture.h"
#include "core/log.h"
#include "core/ui/animator.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "core/utf16.h"

namespace tiltaim {
namespace {

using test::ConnectionFixture;
using Manager = PersonalNetworkManager;

class BrowserTest : public ConnectionFixture {
 protected:
  TutorialState state() const { return browser()->CurrentTutorialState(); }
  GameObject& content() const { return *browser()->_scrollViewContent.get(); }
  UINetworkButton* entry(size_t index) const {
    return content().child(index).get_component_in_children<UINetworkButton>();
  }
  std::string label(size_t index) const { return entry(index)->_text->text; }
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
  app_.reachable = false;
  frames(1);
  EXPECT_EQ(state(), TutorialState::LookingForServer) << "no table yet, whatever the network";
  EXPECT_EQ(shown_panel(), static_cast<int>(TutorialState::LookingForServer));

  ASSERT_TRUE(remote_.start_server());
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
  browser()->ClientUpdate();
  EXPECT_EQ(state(), TutorialState::ConnectionInProgress);
  frames(1);  // the attempt fails at once on the loopback wire
  EXPECT_FALSE(local_.active());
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
  app_.reachable = false;
  frames(1);
  EXPECT_EQ(state(), TutorialState::NoNetwork);
}

TEST_F(BrowserTest, SettingTheCurrentStateAgainHidesAndShowsNothing) {
  boot(BuildRole::Phone);
  browser()->CurrentTutorialState(TutorialState::ServerFound);
  panels()[0]->set_active(true);
  LogCapture log;
  browser()->CurrentTutorialState(TutorialState::ServerFound);
  EXPECT_TRUE(panels()[0]->active_self());
  EXPECT_TRUE(panels()[2]->active_self());
  EXPECT_EQ(log.lines().size(), 0u);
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
  EXPECT_EQ(log.count(LogLevel::Info, "server list: 1 entry: > Desk B\\n10.0.0.7"), 1);
  EXPECT_EQ(log.count(LogLevel::Info, "guide: ServerFound"), 1);
  discovery_.hear("10.0.0.5", "Desk A");
  frames(1);
  ASSERT_EQ(content().child_count(), 2u);
  EXPECT_EQ(label(0), "> Desk B\n10.0.0.7");
  EXPECT_EQ(label(1), "> Desk A\n10.0.0.5");
  EXPECT_EQ(log.count(LogLevel::Info,
                      "server list: 2 entries: > Desk B\\n10.0.0.7 | > Desk A\\n10.0.0.5"),
            1);

  // Announcing again with nothing new keeps the entries as they are.
  Ref<UINetworkButton> kept(entry(0));
  discovery_.hear("10.0.0.7", "Desk B");
  frames(3);
  EXPECT_TRUE(kept);

  // A new name with the count unchanged shows at once, in the same place.
  discovery_.hear("10.0.0.7", "Renamed");
  frames(1);
  EXPECT_FALSE(kept);
  ASSERT_EQ(content().child_count(), 2u);
  EXPECT_EQ(label(0), "> Renamed\n10.0.0.7");
  EXPECT_EQ(label(1), "> Desk A\n10.0.0.5");
  EXPECT_EQ(log.count(LogLevel::Info,
                      "server list: 2 entries: > Renamed\\n10.0.0.7 | > Desk A\\n10.0.0.5"),
            1);
}

TEST_F(BrowserTest, PairedAndNotVerifiedDesktopsAreMarkedInTheirHeardOrder) {
  const std::string paired_key(64, 'a');
  discovery_.set_pairing_check([&](const ReceivedAnnouncement& e) {
    if (e.identity_fingerprint == paired_key) return DesktopPairing::Paired;
    return e.data == encode_utf16le("Office") ? DesktopPairing::NotVerified
                                              : DesktopPairing::Unpaired;
  });
  boot(BuildRole::Phone);
  frames(kFirstCheckFrames);
  discovery_.hear("10.0.0.9", "Stranger", std::string(64, 'f'));
  discovery_.hear("10.0.0.7", "Office", paired_key);
  discovery_.hear("10.0.0.8", "Office", std::string(64, 'b'));
  frames(1);
  ASSERT_EQ(content().child_count(), 3u);
  EXPECT_EQ(label(0), "> Stranger\n10.0.0.9");
  EXPECT_EQ(label(1), "> Office [paired]\n10.0.0.7");
  EXPECT_EQ(label(2), "> Office [not verified]\n10.0.0.8");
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
  ASSERT_TRUE(discovery_.table()->empty());
  frames(1);
  EXPECT_EQ(state(), TutorialState::LookingForServer);
  EXPECT_EQ(content().child_count(), 0u);
  EXPECT_FALSE(old) << "destroyed at the end of the frame";
}

TEST_F(BrowserTest, ConnectButtonWithAnEmptyListOnlyPlaysTheHint) {
  boot(BuildRole::Phone);
  frames(kFirstCheckFrames);
  Animator* animator = browser()->_tutorialAnimator.get();
  browser()->ButtonConnectToSelected();
  EXPECT_TRUE(animator->is_trigger_set("Tuto"));
  EXPECT_FALSE(local_.active());
  frames(1);
  EXPECT_TRUE(animator->is_in_state("Tuto"));
}

TEST_F(BrowserTest, ConnectButtonPressesTheFirstEntry) {
  boot_phone_with_desktop();
  discovery_.hear("127.0.0.1", "Desk A");
  discovery_.hear("10.0.0.5", "Desk B");
  frames(2);  // built, then started
  browser()->ButtonConnectToSelected();
  EXPECT_EQ(Manager::state().lastConnectionIp, "127.0.0.1");
  EXPECT_EQ(entry(0)->_image->colour, entry(0)->_colorConnect);
  EXPECT_NE(entry(1)->_image->colour, entry(1)->_colorConnect);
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
  entry(1)->ButtonConnect();
  EXPECT_EQ(Manager::state().lastConnectionIp, "127.0.0.1");
  EXPECT_EQ(entry(1)->_image->colour, entry(1)->_colorConnect);
}

}  // namespace
}  // namespace tiltaim
