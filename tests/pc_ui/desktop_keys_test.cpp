// The desktop's window from the keyboard, on the real scenes: Tab stays inside an open dialog and
// Return presses there, Escape closes the dialog or else leaves full screen, F11 switches full
// screen; in Cubezap Escape only pauses the game and F11 is the way out of full screen.
#include <gtest/gtest.h>

#include "core/ui/keyboard_focus.h"
#include "core/ui/selectable.h"
#include "minigame/cubezap_manager.h"
#include "pc_ui/desktop_app_fixture.h"

namespace tiltaim::test {
namespace {

// Timed scripts feed keys and menu calls into a booted desktop, while run_until() moves the clock
// to a point between two script lines, where the test reads the result. Each script is set before
// boot_desktop(), and each check comes at least 0.05 s after the line it depends on, so a changed
// script time has to move its check too. Results are read from the active objects, the scene, the
// display and the runtime's keyboard focus, which reads as an empty string when nothing is
// focused.
class DesktopKeys : public DesktopApp {
 protected:
  bool shown(std::string_view name) const { return get(name).active_in_hierarchy(); }
  std::string focused() {
    const Selectable* s = KeyboardFocus::state(runtime()).focused.get();
    return s ? s->game_object().name() : "";
  }
};

TEST_F(DesktopKeys, TabStaysInTheDialogEscapeClosesItThenF11AndEscapeGoInAndOutOfFullScreen) {
  script(
      "2.0 call UIServerMenu.ButtonStartCubezap\n"
      "2.1 key Tab\n"
      "2.2 key Tab\n"
      "2.3 key Tab\n"
      "2.4 key Escape\n"
      "2.6 key F11\n"
      "2.8 key Escape\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  run_until(2.05);
  ASSERT_TRUE(shown("FullScreenQuestion"));
  run_until(2.15);
  EXPECT_EQ(focused(), "Yes");
  run_until(2.25);
  EXPECT_EQ(focused(), "No");
  run_until(2.35);
  EXPECT_EQ(focused(), "Yes") << "round inside the dialog, never to what it covers";
  run_until(2.45);
  EXPECT_FALSE(shown("FullScreenQuestion")) << "Escape pressed No";
  // Staying in this scene shows that Escape declined the question: accepting it would have loaded
  // the mini-game and switched to full screen.
  EXPECT_EQ(runtime().active_scene(), kSceneGame);
  EXPECT_FALSE(display_.full_screen());
  run_until(2.65);
  EXPECT_TRUE(display_.full_screen());
  // The same key as at 2.4 s now finds no open dialog, so it acts on the window instead.
  run_until(2.85);
  EXPECT_FALSE(display_.full_screen());
}

TEST_F(DesktopKeys, EscapeStopsPairingAndClosesItsDialog) {
  script(
      "2.0 call UIPairingDialog.ButtonPairAPhone\n"
      "2.2 key Escape\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  run_until(2.1);
  ASSERT_TRUE(shown("PairingDialog"));
  run_until(2.3);
  EXPECT_FALSE(shown("PairingDialog")) << "Escape pressed Stop pairing";
}

TEST_F(DesktopKeys, ReturnPressesTheFocusedControlLikeAClick) {
  script(
      "2.0 call UIServerMenu.ButtonStartCubezap\n"
      "2.1 key Tab\n"
      "2.2 key Return\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  run_until(2.5);
  EXPECT_EQ(runtime().active_scene(), kSceneCubezap) << "Return pressed Yes";
  EXPECT_TRUE(display_.full_screen());
}

TEST_F(DesktopKeys, InCubezapEscapePausesAndKeepsFullScreenWhileF11LeavesIt) {
  script(
      "2.0 call UIServerMenu.ButtonStartCubezap\n"
      "2.1 call UIAskFullScreen.ButtonYes\n"
      "2.4 call UICubezapMenu.ButtonStart\n"
      "2.6 key Escape\n"
      "2.8 key F11\n");
  ASSERT_NO_FATAL_FAILURE(boot_desktop());
  run_until(2.5);
  ASSERT_EQ(runtime().active_scene(), kSceneCubezap);
  // Pausing needs a running game, so this stops the test early if the start at 2.4 s had no
  // effect.
  ASSERT_EQ(CubezapManager::CurrentGameStatus(), CubezapManager::Status::InGame);
  run_until(2.7);
  EXPECT_EQ(CubezapManager::CurrentGameStatus(), CubezapManager::Status::Pause);
  EXPECT_TRUE(display_.full_screen()) << "Escape is the game's Cancel there";
  EXPECT_EQ(runtime().active_scene(), kSceneCubezap);
  run_until(2.9);
  EXPECT_FALSE(display_.full_screen());
}

}  // namespace
}  // namespace tiltaim::test
