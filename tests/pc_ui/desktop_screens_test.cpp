// Script runs of the desktop's screens on the real scenes and widget tree, headless: the
// first-start panel, role visibility in both roles, the connection card and its guide reaching
// Connected, the options bar's status and exit with its banner, the way into the mini-game
// behind the full-screen question, the back key that the desktop ignores, and the developer
// panel's two buttons, and a phone's click through a paused mini-game.
#include <gtest/gtest.h>

#include "app/ui_confirmation_display.h"
#include "connection/network_player_manager.h"
#include "connection/personal_network_manager.h"
#include "connection/ui_network_scroll_view.h"
#include "core/ui/button.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "core/ui/theme.h"
#include "pc_ui/desktop_app_fixture.h"
#include "pc_ui/ui_server_menu.h"
#include "pc_ui/ui_server_status.h"
#include "pc_ui/ui_short_options_server.h"

namespace tiltaim::test {
namespace {

// Runs the desktop's real scenes without a window and compares what a user would see, such as
// active objects, texts, pictures and the scene, with what scripts, touches and fake phones did
// before. Scripts with fixed times are set before boot_desktop(); touch scripts are written after
// it, because they need positions from at() and times counted from the current unscaled time.
// Phones join through connect_phone() and leave through leave(), and the tests then run a few
// frames before reading the screen, so that the change can arrive.
class DesktopScreens : public DesktopApp {
 protected:
  bool shown(std::string_view name) const { return get(name).active_in_hierarchy(); }
  const std::string& text_of(std::string_view name) const { return component_of<Text>(name).text; }
  bool text_enabled(std::string_view name) const { return component_of<Text>(name).enabled(); }
  UINetworkScrollView& desktop_guide() const {
    return component_of<UINetworkScrollView>("DesktopGuide");
  }
  Button& pause_button() const { return component_of<Button>("PausePlay"); }
};

TEST_F(DesktopScreens, FirstStartPanelUntilGotItThenTheNormalPanelOnEveryStart) {
  script("2.0 call UIServerMenu.ButtonPlayPro\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  EXPECT_TRUE(shown("FirstStartPanel"));
  EXPECT_FALSE(shown("NormalPanel"));
  run_until(2.1);
  EXPECT_FALSE(shown("FirstStartPanel"));
  EXPECT_TRUE(shown("NormalPanel"));
  // The default of 1 differs from the expected 0, so a key that was never written fails here.
  EXPECT_EQ(prefs_.get_int(UIServerMenu::kFirstStartKey, 1), 0);

  restart();
  // Without the script, nothing presses the button on the second start, so the normal panel can
  // come only from the stored setting.
  script_.reset();
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  EXPECT_FALSE(shown("FirstStartPanel"));
  EXPECT_TRUE(shown("NormalPanel"));
}

TEST_F(DesktopScreens, TouchesTapTheMenuAndALongPressOpensTheDeveloperPanel) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  // Script times are absolute, so they are built from the moment the boot ended: when(0.1) is 0.1
  // s after it.
  const double t = runtime().time().unscaled_time_s;
  const auto when = [t](double after_s) { return std::to_string(t + after_s); };
  const std::string got_it = at("FirstStartPanel/Button");
  script(when(0.1) + " touch down " + got_it + "\n" + when(0.15) + " touch up\n");
  run_until(t + 0.2);
  EXPECT_TRUE(shown("NormalPanel")) << "a tap on Got it";

  // A short press on the card does nothing; one held for 1.5 s opens the panel while held.
  const std::string card = at("NormalPanel/Title");
  // The first press lasts 0.2 s. The second starts at 0.6 s and reaches 1.5 s at 2.1 s, so the
  // checks at 2.0 s and 2.2 s lie on either side of the opening, and the later one still comes
  // before the release at 2.3 s. If the hold were counted from the first press at 0.3 s, the panel
  // would be open by 1.8 s and the check at 2.0 s would fail.
  script(when(0.3) + " touch down " + card + "\n" + when(0.5) + " touch up\n" + when(0.6) +
         " touch down " + card + "\n" + when(2.3) + " touch up\n");
  run_until(t + 2.0);
  EXPECT_FALSE(shown("DeveloperPanel"));
  run_until(t + 2.2);
  EXPECT_TRUE(shown("DeveloperPanel"));
  run_until(t + 2.4);
  // A marker value: the panel also has a button that erases the settings, and a tap that reached
  // it would remove this key.
  prefs_.set_int("Leaderboard0", 12);
  script(when(2.5) + " touch down " + at("DeveloperPanel/Card/Close") + "\n" + when(2.55) +
         " touch up\n");
  run_until(t + 2.6);
  EXPECT_FALSE(shown("DeveloperPanel"));
  EXPECT_TRUE(prefs_.has_key("Leaderboard0")) << "closing erases nothing";
}

TEST_F(DesktopScreens, TheDesktopShowsItsCanvasAndHidesThePhonesBrowserFromTheFirstFrame) {
  boot(BuildRole::Desktop);
  frame();  // boot has loaded the lobby
  ASSERT_EQ(runtime().active_scene(), kSceneLobby);
  EXPECT_TRUE(shown("DesktopCanvas"));
  EXPECT_FALSE(shown("ServerBrowser"));
  EXPECT_EQ(runtime().find_first_active<UINetworkScrollView>(), &desktop_guide())
      << "the only guide running is the desktop's own";
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  EXPECT_TRUE(shown("DesktopCanvas"));
  EXPECT_TRUE(shown("MenuCard"));
}

TEST_F(DesktopScreens, ThePhoneHidesTheDesktopCanvasFromTheFirstFrameOfEveryScene) {
  boot(BuildRole::Phone);
  frame();
  ASSERT_EQ(runtime().active_scene(), kSceneLobby);
  EXPECT_FALSE(PersonalNetworkManager::state().ServerDesign);
  EXPECT_FALSE(shown("DesktopCanvas"));
  EXPECT_TRUE(shown("ServerBrowser"));
  for (const char* scene : {kSceneGame, kSceneLobby}) {
    // No frame runs between this load and the checks, so a canvas hidden one frame late would
    // fail.
    runtime().load_scene_now(scene);
    EXPECT_FALSE(shown("DesktopCanvas")) << scene;
    EXPECT_EQ(runtime().find_first_active<UIShortOptionsServer>(), nullptr) << scene;
  }
}

TEST_F(DesktopScreens, TheConnectionCardTellsHowToConnectAndFollowsThePhones) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  const std::string port = std::to_string(network_.server_port());
  EXPECT_EQ(text_of("ConnectTo"),
            "This computer: Desk\nAddress: 192.168.1.20\nPort: " + port + " (UDP)");
  EXPECT_EQ(text_of("ServerState"), "Server running: phones can connect");
  EXPECT_EQ(desktop_guide().CurrentTutorialState(), TutorialState::LookingForServer);
  EXPECT_TRUE(text_enabled("StatusDisconnected"));
  EXPECT_FALSE(text_enabled("StatusConnected"));
  EXPECT_FALSE(pause_button().interactable);

  FakePhone& first = connect_phone();
  FakePhone& second = connect_phone();
  frame();
  EXPECT_EQ(desktop_guide().CurrentTutorialState(), TutorialState::Connected);
  EXPECT_TRUE(shown("Connected"));
  // The phone that connected last drives, so with two phones the first one, Phone 1, is listed as
  // the other. When the second leaves, Phone 1 takes over the driving.
  EXPECT_EQ(text_of("Phones"), "Also connected: Phone 1");
  EXPECT_TRUE(text_enabled("StatusConnected"));
  EXPECT_FALSE(text_enabled("StatusDisconnected"));
  EXPECT_TRUE(pause_button().interactable);

  second.leave();
  frames(3);
  EXPECT_EQ(text_of("StatusConnected"), "1 phone connected: Phone 1 drives");
  first.leave();
  frames(3);
  EXPECT_EQ(desktop_guide().CurrentTutorialState(), TutorialState::LookingForServer);
  EXPECT_TRUE(text_enabled("StatusDisconnected"));
  EXPECT_FALSE(pause_button().interactable) << "it stays visible and stops responding";
  EXPECT_TRUE(shown("PausePlay"));

  app_.addresses = {"192.168.1.20", "10.0.0.7"};
  // The guide changes to NoNetwork although two addresses are still listed, so it follows this
  // flag and not the length of the list. The card takes up both changes within the next 1.1 s.
  app_.reachable = false;
  run_until(runtime().time().unscaled_time_s + 1.1);
  EXPECT_EQ(text_of("ConnectTo"),
            "This computer: Desk\nAddresses: 192.168.1.20, 10.0.0.7\nPort: " + port + " (UDP)");
  EXPECT_EQ(desktop_guide().CurrentTutorialState(), TutorialState::NoNetwork);
}

TEST_F(DesktopScreens, ATakenPortKeepsTheDesktopInTheLobbyAndTheCardShowsTheErrorUntilItStarts) {
  // The holder has to exist before the boot, so that the first attempt to start the server already
  // finds the port taken.
  auto holder = hold_game_port();
  const std::string port = std::to_string(holder->local_port());
  boot(BuildRole::Desktop);
  frame();
  EXPECT_EQ(text_of("ServerState"), "Server starting...");
  EXPECT_EQ(text_of("ConnectTo"),
            "This computer: Desk\nAddress: 192.168.1.20\nPort: " + port + " (UDP)")
      << "the port it asks for";
  run_until(1.5);  // the first periodic check has tried
  EXPECT_EQ(runtime().active_scene(), kSceneLobby);
  // An error's look: a box in the danger colour instead of the small grey server line, and no
  // guide that says to wait for a phone.
  EXPECT_EQ(text_of("ConnectionCard/Title"), "Phones cannot connect");
  EXPECT_EQ(text_of("ServerError/Text"), "Cannot start the server on loopback port " + port +
                                             ": in use.\nThis computer tries again every 3 s.");
  EXPECT_TRUE(shown("ServerError"));
  EXPECT_EQ(component_of<Image>("ServerError").colour, theme::kDanger);
  EXPECT_EQ(component_of<Text>("ServerError/Text").font_size_px, theme::kDesktop.font_body_px);
  EXPECT_FALSE(shown("ServerState"));
  EXPECT_FALSE(shown("DesktopGuide"));
  EXPECT_TRUE(shown("Exit")) << "the user can still leave";

  // Frees the port. The first attempt was made before 1.5 s and they repeat every 3 s, so the next
  // one falls before 4.5 s, within the run to 5.0 s.
  holder->close(0.0);
  run_until(5.0);  // the next check starts it
  EXPECT_EQ(runtime().active_scene(), kSceneGame);
  EXPECT_EQ(text_of("ServerState"), "Server running: phones can connect");
  EXPECT_TRUE(shown("ServerState"));
  EXPECT_FALSE(shown("ServerError"));
  EXPECT_TRUE(shown("LookingForServer"));
}

TEST_F(DesktopScreens, ThePausePictureFollowsTheDrivingPhoneAndKeepsItsLastStateWhenItLeaves) {
  // Three presses give paused, driving, paused. The odd number matters: the phone leaves while the
  // picture is the triangle, so a picture that went back to its state on connecting, "pause",
  // would be noticed.
  script(
      "3.0 call UIShortOptionsServer.ButtonPause\n"
      "3.5 call UIShortOptionsServer.ButtonPause\n"
      "4.0 call UIShortOptionsServer.ButtonPause\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  Image& picture = component_of<Image>("Icon");
  FakePhone& phone = connect_phone();
  frame();
  EXPECT_EQ(picture.picture, "pause") << "a phone that connects drives: press to pause";
  run_until(3.1);
  EXPECT_EQ(picture.picture, "triangle_right");
  run_until(3.6);
  EXPECT_EQ(picture.picture, "pause");
  run_until(4.1);
  phone.leave();
  frames(3);
  EXPECT_EQ(picture.picture, "triangle_right") << "no driving phone: the picture stays";
}

TEST_F(DesktopScreens, ExitAsksOnceThenQuitsFromTheMenu) {
  script(
      "2.0 call UIShortOptionsServer.ButtonExit\n"
      "2.5 call UIShortOptionsServer.ButtonExit\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  run_until(2.1);
  EXPECT_FALSE(runtime().quit_requested());
  UIConfirmationDisplay* banner = UIConfirmationDisplay::state()._instance.get();
  ASSERT_NE(banner, nullptr);
  // Entry 0 holds the quit text; the pointer is checked first because the next line goes through
  // it.
  ASSERT_TRUE(banner->_text[0]);
  EXPECT_TRUE(banner->_text[0]->game_object().active_self()) << "the quit text is shown";
  run_until(2.6);
  EXPECT_TRUE(runtime().quit_requested());
}

TEST_F(DesktopScreens, TheMiniGameOpensBehindTheQuestionAndExitTwiceComesBack) {
  // The question is answered both ways in one run: No at 2.2 s must leave the scene and the window
  // alone, and Yes at 2.6 s must change both. The two Exit presses then lie 0.2 s apart, the first
  // to ask and the second to confirm.
  script(
      "2.0 call UIServerMenu.ButtonStartCubezap\n"
      "2.2 call UIAskFullScreen.ButtonNo\n"
      "2.4 call UIServerMenu.ButtonStartCubezap\n"
      "2.6 call UIAskFullScreen.ButtonYes\n"
      "3.0 call UIShortOptionsServer.ButtonExit\n"
      "3.2 call UIShortOptionsServer.ButtonExit\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  run_until(2.1);
  EXPECT_TRUE(shown("FullScreenQuestion"));
  run_until(2.3);
  EXPECT_FALSE(shown("FullScreenQuestion"));
  EXPECT_EQ(runtime().active_scene(), kSceneGame);
  EXPECT_FALSE(display_.full_screen());

  run_until(2.7);
  EXPECT_EQ(runtime().active_scene(), kSceneCubezap);
  EXPECT_TRUE(display_.full_screen());
  EXPECT_FALSE(shown("FullScreen")) << "the mini-game's bar has no full-screen button";
  EXPECT_TRUE(shown("Exit"));
  run_until(3.1);
  EXPECT_EQ(runtime().active_scene(), kSceneCubezap) << "a first press only asks";
  UIConfirmationDisplay* banner = UIConfirmationDisplay::state()._instance.get();
  ASSERT_NE(banner, nullptr);
  const auto back_label = static_cast<size_t>(textType::Lobby);
  // The label's enum value serves as an index into the banner's texts, so the size is checked
  // before the access.
  ASSERT_GT(banner->_text.size(), back_label);
  EXPECT_TRUE(banner->_text[back_label]->game_object().active_self())
      << "the banner says the press goes back to the menu";
  // The quit text must stay hidden, since a second press here returns to the menu and does not end
  // the program.
  EXPECT_FALSE(banner->_text[0]->game_object().active_self());
  run_until(3.3);
  EXPECT_EQ(runtime().active_scene(), kSceneGame);
  EXPECT_FALSE(display_.full_screen()) << "leaving the mini-game leaves full screen";
  EXPECT_FALSE(runtime().quit_requested());
}

TEST_F(DesktopScreens, TheBackKeyAsksNothingAndQuitsNothingOnTheDesktop) {
  // Two Exit presses are enough to quit from the menu, so three presses of this key would show it
  // if the key did the same.
  script(
      "2.0 key Escape\n"
      "2.2 key Escape\n"
      "2.4 key Escape\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  // With a phone connected, a leave that went through would also show as a missing player below.
  connect_phone();
  run_until(2.6);
  EXPECT_EQ(runtime().active_scene(), kSceneGame);
  EXPECT_FALSE(runtime().quit_requested());
  UIConfirmationDisplay* banner = UIConfirmationDisplay::state()._instance.get();
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->doneOnce) << "no leave was asked";
  EXPECT_EQ(NetworkPlayerManager::GetAllPlayerGameObject().size(), 1u) << "the phone stays";
}

TEST_F(DesktopScreens, TheDeveloperPanelErasesEverySettingAndGoesBackToTheLobbyWhileServing) {
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  // Pressing this stores the first-start key, which gives the erase button a second setting to
  // remove besides the leaderboard value.
  component_of<UIServerMenu>("MenuCard").ButtonPlayPro();
  prefs_.set_int("Leaderboard0", 12);
  get("DeveloperPanel").set_active(true);
  // The panel was just made active, so a frame has to lay it out before at() can tell where its
  // buttons are.
  frame();
  const double t = runtime().time().unscaled_time_s;
  const auto when = [t](double after_s) { return std::to_string(t + after_s); };
  script(when(0.1) + " touch down " + at("DeveloperPanel/Card/EraseSettings") + "\n" + when(0.15) +
         " touch up\n");
  run_until(t + 0.2);
  EXPECT_FALSE(prefs_.has_key(UIServerMenu::kFirstStartKey));
  EXPECT_FALSE(prefs_.has_key("Leaderboard0"));

  FakePhone& phone = connect_phone();
  // These times still count from the t taken before the erase; 0.5 s leaves room after the check
  // at 0.2 s for the phone to connect.
  script(when(0.5) + " touch down " + at("DeveloperPanel/Card/Lobby") + "\n" + when(0.55) +
         " touch up\n");
  run_until(t + 0.7);
  EXPECT_EQ(runtime().active_scene(), kSceneLobby);
  EXPECT_TRUE(network_.is_server()) << "the server keeps running";
  EXPECT_TRUE(shown("DesktopCanvas"));
  EXPECT_EQ(text_of("ConnectionCard/Title"), "Phone 1 is connected")
      << "the lobby's card still shows the phone";
  EXPECT_EQ(desktop_guide().CurrentTutorialState(), TutorialState::Connected);
  (void)phone;
}

TEST_F(DesktopScreens, APhoneClicksThroughAPausedMiniGameInRealTime) {
  script(
      "2.0 call UIServerMenu.ButtonStartCubezap\n"
      "2.1 call UIAskFullScreen.ButtonYes\n"
      "2.3 call UICubezapMenu.ButtonStart\n"
      "2.5 call UICubezapMenu.ButtonPause\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  FakePhone& phone = connect_phone();
  run_until(2.6);
  ASSERT_EQ(runtime().active_scene(), kSceneCubezap);
  ASSERT_EQ(runtime().time().time_scale, 0.0f) << "the mini-game's clock stands still";
  // Drops what the injector recorded up to now, so the checks below see just the calls that follow
  // the phone's click.
  injector_.calls.clear();
  // The position is a fraction of the screen: 0.25 of 1920 is 480 and 0.5 of 1080 is 540, the
  // cursor call expected below. It is sent before the command because the pointer has to arrive
  // before the button goes down.
  phone.position(0.25f, 0.5f);
  phone.command("CmdFire");
  // The command comes in with the next frame's network input; the release 0.05 s of real time
  // later, by the fifth frame of 0.02 s. A wait in the game's standing time would never end.
  frames(6);
  std::vector<std::string> buttons;
  // Sorts the calls into button events, whose order and number are compared later, and the rest,
  // which must all be the one expected move. A stray call of another kind fails here.
  for (const std::string& call : injector_.calls) {
    if (call.rfind("mouse_event", 0) == 0)
      buttons.push_back(call);
    else
      EXPECT_EQ(call, "SetCursorPos 480 540") << "the pointer follows the phone while paused";
  }
  // Stops the test on an empty list, because front() on an empty vector is undefined.
  ASSERT_FALSE(injector_.calls.empty());
  EXPECT_EQ(injector_.calls.front(), "SetCursorPos 480 540") << "it moves before it clicks";
  EXPECT_EQ(buttons, (std::vector<std::string>{kLeftDown, kLeftUp}))
      << "the click ends while the game is paused";
  // The phone hears exactly once that its click is done, even with the game's clock at zero.
  EXPECT_EQ(phone.fire_dones(), 1);
}

}  // namespace
}  // namespace tiltaim::test
