// The look of every desktop screen at the desktop's two common window sizes: the theme's colours
// and sizes, no text leaving its rectangle, no two widgets over each other, nothing outside the
// window, every button a comfortable pointer target.
#include <gtest/gtest.h>

#include "core/ui/theme.h"
#include "pc_ui/desktop_app_fixture.h"
#include "pc_ui/layout_check.h"
#include "pc_ui/ui_pairing_dialog.h"
#include "pc_ui/ui_server_menu.h"
#include "pc_ui/ui_server_status.h"
#include "pc_ui/ui_short_options_server.h"

namespace tiltaim::test {
namespace {

class DesktopLayout : public DesktopApp, public ::testing::WithParamInterface<Resolution> {
 protected:
  DesktopLayout() {
    use_window(GetParam());
    // Longer than most: a host name and two networks.
    app_.name = "living-room-workstation";
    app_.addresses = {"192.168.178.120", "10.11.12.13"};
  }

  void expect_clean(const char* screen) {
    frame();  // lay out what the last step changed
    const auto problems =
        LayoutCheck::problems(runtime(), theme::kDesktop.touch_target_px, WideTextMeasurer());
    EXPECT_TRUE(problems.empty()) << screen << " at " << GetParam().width_px << "x"
                                  << GetParam().height_px << ":" << listed(problems);
  }
};

TEST_P(DesktopLayout, TheLobbyIsCleanWithTheReasonTheServerDoesNotRun) {
  // The enet backend's message, the longest a user meets here.
  auto holder = hold_game_port();
  boot(BuildRole::Desktop);
  run_until(1.5);
  ASSERT_EQ(runtime().active_scene(), kSceneLobby);
  component_of<UIServerStatus>("ConnectionCard").set_enabled(false);  // keeps the text below
  component_of<Text>("ServerError/Text").text =
      "Cannot start the server on UDP port 7777: another program holds the port, or it is not "
      "allowed; close that program or choose another port (--port N).\nThis computer tries again "
      "every 3 s.";
  expect_clean("the lobby with a taken port");
}

TEST_P(DesktopLayout, EveryScreenIsCleanWhateverItShows) {
  boot(BuildRole::Desktop);
  frame();
  expect_clean("the lobby while the server starts");

  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  expect_clean("the first-start menu");
  FakePhone& first = connect_phone();
  connect_phone();
  component_of<UIShortOptionsServer>("OptionsBar").ButtonPause();
  expect_clean("two phones, the driving one paused");
  component_of<UIServerMenu>("MenuCard").ButtonPlayPro();
  expect_clean("the normal menu");
  component_of<UIServerMenu>("MenuCard").ButtonStartCubezap();
  expect_clean("the full-screen question");
  get("FullScreenQuestion").set_active(false);
  get("DeveloperPanel").set_active(true);
  expect_clean("the developer panel");
  get("DeveloperPanel").set_active(false);
  component_of<UIShortOptionsServer>("OptionsBar").ButtonExit();
  frame();
  expect_clean("the exit banner");

  // A computer on several networks: its card lists every address.
  app_.addresses = {"192.168.178.120", "10.200.30.40", "172.31.255.254"};
  run_until(runtime().time().unscaled_time_s + 1.1);
  expect_clean("three addresses");

  app_.addresses.clear();
  first.leave();
  frames(60);
  expect_clean("no network");

  runtime().load_scene(kSceneCubezap);
  frame();
  expect_clean("the mini-game's bar");
}

// Trusts no phone: each one asks to pair.
class TrustNoOne final : public PeerTrust {
 public:
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Unknown;
  }
  void remember(std::string_view, std::string_view) override {}
};

// A full list, with long names, two alike and the longest address, while the status line says
// that the list just changed.
TEST_P(DesktopLayout, ThePairingDialogIsCleanWithAFullListOfRequests) {
  TrustNoOne no_one;
  PeerTrust* const before = network_.config().trust;
  network_.config().trust = &no_one;
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  network_.open_pairing();
  const std::vector<std::string> names = {"vm", "vm", "Pixel of the living-room workstation",
                                          std::string(64, 'W')};
  for (size_t i = 0; i < names.size(); ++i)
    phones_.push_back(std::make_unique<FakePhone>(wire_, network_.server_port(), nullptr,
                                                  "192.168.178." + std::to_string(250 + i),
                                                  names[i]));
  for (int i = 0; i < 20 && network_.pairing_requests().size() < names.size(); ++i) frame();
  ASSERT_EQ(network_.pairing_requests().size(), names.size());
  frame();
  expect_clean("the pairing dialog with four requests");
  network_.stop_server();
  network_.config().trust = before;
}

INSTANTIATE_TEST_SUITE_P(Windows, DesktopLayout,
                         ::testing::Values(Resolution{1280, 720}, Resolution{1920, 1080}),
                         window_size_name);

}  // namespace
}  // namespace tiltaim::test
