// The desktop screens' components on small hand-built trees: the main menu's two panels over the
// stored first-start value, the full-screen question, the full-screen scene check, the options
// bar's full-screen button, and role visibility.
#include <gtest/gtest.h>

#include <optional>

#include "app/scene_names.h"
#include "connection/personal_network_manager.h"
#include "core/game_object.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "pc_ui/network_auto_hide.h"
#include "pc_ui/screen_size_check.h"
#include "pc_ui/ui_ask_full_screen.h"
#include "pc_ui/ui_server_menu.h"
#include "pc_ui/ui_short_options_server.h"
#include "platform/headless/headless_display.h"
#include "platform/prefs/memory_preferences.h"

namespace tiltaim {
namespace {

// Builds small scenes by hand in a runtime over in-memory preferences and a headless display, then
// reads back which objects are active, what was stored and whether the display is full screen.
// Where a test presses a button, it calls the component's handler directly. The PcUi fixture
// installs the services before its runtime exists, so the components work on the same prefs_ and
// display_ that the tests inspect. The tests then step the runtime, since starting a component and
// entering a requested scene are checked only after a step. Two parameterised suites repeat one
// scenario over stored values and over the two roles.
constexpr float kFrame_s = 0.02f;

class PcUi : public ::testing::Test {
 protected:
  PcUi() : scoped_(services()) {}

  // A menu with its two panels and its question, as the "Game" scene holds them.
  struct Menu {
    UIServerMenu* menu;
    GameObject* first;
    GameObject* normal;
    GameObject* question;
  };
  Menu make_menu() {
    // The batch stays open until the function returns, so the menu, which is added before its
    // panels are known, does not wake with its three references still empty.
    Runtime::BuildBatch batch(rt_);
    GameObject& card = rt_.create_object("menu");
    Menu m{&card.add_component<UIServerMenu>(), &card.create_child("first"),
           &card.create_child("normal"), &rt_.create_object("question")};
    m.question->add_component<UIAskFullScreen>();
    // The question starts hidden, so a test that later finds it active knows that a button opened
    // it.
    m.question->set_active(false);
    m.menu->_firstStartPanel = Ref<GameObject>(m.first);
    m.menu->_normalPanel = Ref<GameObject>(m.normal);
    m.menu->_uiAskFullScreen = Ref<GameObject>(m.question);
    return m;
  }

  Platform services() {
    Platform p;
    p.prefs = &prefs_;
    p.display = &display_;
    return p;
  }

  MemoryPreferences prefs_;
  HeadlessDisplay display_;
  // Must stay below prefs_ and display_, whose addresses services() hands over, and above rt_.
  // Members are destroyed in reverse order, so the runtime and its components go first, while the
  // services they use still exist.
  ScopedPlatform scoped_;
  Runtime rt_;
};

// One stored value and the panel expected for it. An empty `stored` writes nothing, which leaves
// the key missing as opposed to holding 0.
struct StoredCase {
  std::optional<int> stored;
  bool first_start;
};

class StoredFirstStart : public PcUi, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredFirstStart, ShowsOnePanelWhenTheMenuStarts) {
  // Written before the menu is built, so its start already finds the value. Of the cases below,
  // only a missing key and 1 count as a first start; 5 and -1 show the normal panel just as 0
  // does.
  if (GetParam().stored) prefs_.set_int(UIServerMenu::kFirstStartKey, *GetParam().stored);
  const Menu m = make_menu();
  rt_.step(kFrame_s);
  EXPECT_EQ(UIServerMenu::FirstStart(), GetParam().first_start);
  EXPECT_EQ(m.first->active_self(), GetParam().first_start);
  EXPECT_EQ(m.normal->active_self(), !GetParam().first_start);
}

// Fresh install, the two values the menu writes, and values it never writes.
INSTANTIATE_TEST_SUITE_P(Values, StoredFirstStart,
                         ::testing::Values(StoredCase{std::nullopt, true}, StoredCase{1, true},
                                           StoredCase{0, false}, StoredCase{5, false},
                                           StoredCase{-1, false}));

TEST_F(PcUi, PlayProEndsTheFirstStartForThisAndEveryLaterStart) {
  const Menu m = make_menu();
  rt_.step(kFrame_s);
  ASSERT_TRUE(m.first->active_self());
  m.menu->ButtonPlayPro();
  EXPECT_FALSE(m.first->active_self());
  EXPECT_TRUE(m.normal->active_self());
  // The fallback is 1, so reading 0 proves that the press stored it; a missing key would give 1.
  EXPECT_EQ(prefs_.get_int(UIServerMenu::kFirstStartKey, 1), 0);

  // A second menu over the same preferences stands for a later start of the program.
  const Menu again = make_menu();
  rt_.step(kFrame_s);
  EXPECT_FALSE(again.first->active_self());
  EXPECT_TRUE(again.normal->active_self());
}

TEST_F(PcUi, NoOnTheQuestionLeavesTheMenuAndTheWindowModeAsTheyWere) {
  // With the scene registered, a switch requested by mistake could succeed, and the last check
  // would then catch it.
  rt_.register_scene(kSceneCubezap, [](Runtime&) {});
  const Menu m = make_menu();
  rt_.step(kFrame_s);
  m.menu->ButtonStartCubezap();
  ASSERT_TRUE(m.question->active_self());
  m.question->get_component<UIAskFullScreen>()->ButtonNo();
  // Gives a scene change requested by the button its chance to happen before the checks.
  rt_.step(kFrame_s);
  EXPECT_FALSE(m.question->active_self());
  EXPECT_TRUE(m.first->active_self());
  EXPECT_FALSE(display_.full_screen());
  EXPECT_NE(rt_.active_scene(), kSceneCubezap);
}

TEST_F(PcUi, YesGoesFullScreenAndTheGameSceneKeepsItUntilItIsLeft) {
  // This scene holds nothing but the check, so full screen coming back later can only be its
  // doing.
  rt_.register_scene(kSceneCubezap,
                     [](Runtime& r) { r.create_object("check").add_component<ScreenSizeCheck>(); });
  rt_.register_scene(kSceneGame, [](Runtime&) {});
  const Menu m = make_menu();
  rt_.step(kFrame_s);
  m.menu->ButtonStartCubezap();
  m.question->get_component<UIAskFullScreen>()->ButtonYes();
  EXPECT_TRUE(display_.full_screen());
  EXPECT_FALSE(m.question->active_self());
  // The button only requests the scene; this step enters it. The component in it starts in the
  // following step, which leaves room to change the window mode in between.
  rt_.step(kFrame_s);
  ASSERT_EQ(rt_.active_scene(), kSceneCubezap);
  display_.set_full_screen(false);  // the user left full screen; the scene's start puts it back
  rt_.step(kFrame_s);
  EXPECT_TRUE(display_.full_screen());
  rt_.load_scene_now(kSceneGame);
  EXPECT_FALSE(display_.full_screen()) << "leaving the scene leaves full screen";
}

TEST_F(PcUi, TheOptionsBarHasNoFullScreenButtonInTheMiniGameAndTogglesTheModeElsewhere) {
  // Both scenes get the same bar, so a difference in the button's visibility can only come from
  // which scene is active.
  for (const char* scene : {kSceneGame, kSceneCubezap})
    rt_.register_scene(scene, [](Runtime& r) {
      GameObject& bar = r.create_object("bar");
      auto& options = bar.add_component<UIShortOptionsServer>();
      options._buttonFullScreen = Ref<GameObject>(&bar.create_child("full screen"));
    });
  for (const char* scene : {kSceneGame, kSceneCubezap}) {
    rt_.load_scene_now(scene);
    rt_.step(kFrame_s);
    auto* options = rt_.find_first_active<UIShortOptionsServer>();
    ASSERT_NE(options, nullptr);
    // The std::string makes this compare the characters; two plain `const char*` would compare
    // addresses.
    EXPECT_EQ(options->_buttonFullScreen->active_self(), scene != std::string(kSceneCubezap))
        << scene;
    // The handler is called even where its button is hidden. Two calls bring the window mode back,
    // so the second scene starts windowed like the first.
    options->ButtonFullScreen();
    EXPECT_TRUE(display_.full_screen());
    options->ButtonFullScreen();
    EXPECT_FALSE(display_.full_screen());
    // Without a phone there is nothing to pause; the picture stays as the scene made it.
    options->ButtonPause();
  }
}

class RoleVisibility : public PcUi, public ::testing::WithParamInterface<bool> {};

TEST_P(RoleVisibility, EachListIsShownInItsRoleOnlyFromBeforeTheFirstFrame) {
  const bool desktop = GetParam();
  PersonalNetworkManager::state(rt_).ServerDesign = desktop;
  GameObject* server_only = nullptr;
  GameObject* client_only = nullptr;
  {
    // The component is added while its lists are still empty and acts on them once, when it wakes.
    // The inner scope ends the batch after the lists are filled, and the checks right behind it
    // run before any frame.
    Runtime::BuildBatch batch(rt_);
    auto& hide = rt_.create_object("hide").add_component<NetworkAutoHide>();
    server_only = &rt_.create_object("desktop panel");
    client_only = &rt_.create_object("phone panel");
    client_only->set_active(false);  // shown in the phone role even when the scene hid it
    hide._serverOnlyVisible.emplace_back(server_only);
    hide._clientOnlyVisible.emplace_back(client_only);
    hide._clientOnlyVisible.emplace_back(nullptr);  // an empty entry is skipped
  }
  EXPECT_EQ(server_only->active_self(), desktop);
  EXPECT_EQ(client_only->active_self(), !desktop);
  // With the role turned round, a component that looked at it in every frame would swap the two
  // panels during the next three frames.
  PersonalNetworkManager::state(rt_).ServerDesign = !desktop;
  rt_.run_frames(3, kFrame_s);
  EXPECT_EQ(server_only->active_self(), desktop) << "it acts once, when it wakes";
}

INSTANTIATE_TEST_SUITE_P(Roles, RoleVisibility, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace tiltaim
