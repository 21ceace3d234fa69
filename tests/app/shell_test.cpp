// The shell's components: the press-twice banner, the one-instance base in scenes, boot, labels.
#include <gtest/gtest.h>

#include "app/boot_loader.h"
#include "app/dont_destroy_on_load.h"
#include "app/scene_names.h"
#include "app/ui_confirmation_display.h"
#include "app/ui_debug.h"
#include "app/ui_version.h"
#include "app/web_site_text.h"
#include "core/app_services.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/text.h"
#include "platform/prefs/memory_preferences.h"

namespace tiltaim {
namespace {

// Runs the shell's components in small hand-built runtimes and checks what they leave behind:
// visible labels, the active scene, surviving objects, opened addresses. Components do their
// start-up work when a frame is stepped, so the tests usually build the objects, step once and
// then look. The banner tests share a fixture that has taken this first step already. This struct
// keeps the display together with its three labels so that a test can look at them directly.
struct Banner {
  UIConfirmationDisplay* display = nullptr;
  Text* labels[3] = {};
};

// The display is added before its labels exist, so its _text list is complete only at the end of
// the function. The batch stays open until then. The order of the labels matters, as a text type
// picks its label by position: Disco shows labels[1].
Banner make_banner(Runtime& rt) {
  Runtime::BuildBatch batch(rt);
  Banner b;
  auto& object = rt.create_object("banner");
  b.display = &object.add_component<UIConfirmationDisplay>();
  for (int i = 0; i < 3; ++i) {
    b.labels[i] = &object.create_child("label " + std::to_string(i)).add_component<Text>();
    b.display->_text.push_back(Ref<Text>(b.labels[i]));
  }
  return b;
}

class BannerTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Must be declared after rt, because members are initialised in that order and the banner is
  // built inside the runtime.
  Banner banner = make_banner(rt);
  // The first frame lets the display start and register itself as _instance, which the tests rely
  // on.
  void SetUp() override { rt.step(0.016f); }
};

TEST_F(BannerTest, SecondPressInsideTheWindowConfirmsAndAThirdToo) {
  EXPECT_EQ(UIConfirmationDisplay::state()._instance.get(), banner.display);
  EXPECT_FALSE(banner.display->ConfirmationDisplay(textType::Disco));
  rt.run_frames(10, 0.016f);
  EXPECT_TRUE(banner.display->ConfirmationDisplay(textType::Exit));
  EXPECT_TRUE(banner.display->ConfirmationDisplay(textType::Exit));
  EXPECT_TRUE(banner.labels[1]->game_object().active_self()) << "a confirmation shows nothing new";
  EXPECT_FALSE(banner.labels[2]->game_object().active_self());
}

TEST_F(BannerTest, DisplayTextShowsOnlyItsLabel) {
  banner.display->DisplayText(textType::Exit);
  banner.display->DisplayText(textType::Disco);
  EXPECT_FALSE(banner.labels[0]->game_object().active_self());
  EXPECT_TRUE(banner.labels[1]->game_object().active_self());
  EXPECT_FALSE(banner.labels[2]->game_object().active_self());
}

// The window lasts 2.0 s of fixed steps (0.02 s) taken once per frame: 100 frames at any rate.
class BannerWindow : public BannerTest, public ::testing::WithParamInterface<int> {};

// Each frame takes 0.02 s off the 2.0 s whatever its real length, so the window lasts about 3.3 s
// at 30 frames per second but 0.83 s at 120. The check after 101 frames rather than exactly 100
// leaves room for rounding in the summed steps.
TEST_P(BannerWindow, LastsTheSameNumberOfFramesAtAnyFrameRate) {
  const float frame_s = 1.0f / static_cast<float>(GetParam());
  EXPECT_FALSE(banner.display->ConfirmationDisplay(textType::Exit));
  rt.run_frames(99, frame_s);
  EXPECT_TRUE(banner.display->doneOnce) << "still open after 99 frames";
  rt.run_frames(2, frame_s);
  EXPECT_FALSE(banner.display->doneOnce) << "closed after about 100 frames";
  EXPECT_FALSE(banner.display->ConfirmationDisplay(textType::Exit)) << "a new window opens";
}

// One rate has frames longer than the 0.02 s step and the other has shorter ones, so a window that
// counted real time would fail in at least one of them.
INSTANTIATE_TEST_SUITE_P(FrameRates, BannerWindow, ::testing::Values(30, 120));

TEST(Shell, BannerThatStartedLastServesRequestsAndStartsClosed) {
  Runtime rt;
  Banner first = make_banner(rt);
  rt.step(0.016f);
  first.display->ConfirmationDisplay(textType::Exit);
  Banner second = make_banner(rt);
  rt.step(0.016f);
  EXPECT_EQ(UIConfirmationDisplay::state()._instance.get(), second.display);
  EXPECT_FALSE(second.display->doneOnce);
}

TEST(Shell, BootLoadsTheLobby) {
  Runtime rt;
  rt.register_scene(kSceneBoot,
                    [](Runtime& r) { r.create_object("boot").add_component<BootLoader>(); });
  rt.register_scene(kSceneLobby, [](Runtime&) {});
  rt.load_scene_now(kSceneBoot);
  rt.step(0.016f);
  EXPECT_EQ(rt.active_scene(), kSceneLobby);
}

// With a target set, the component keeps that object and not its own, so "keeper" goes away with
// the scene. Without one it keeps the object it sits on. That leaves "target" and "self" as the
// two roots. No frame is stepped before the load, so the protection cannot depend on one.
TEST(Shell, DontDestroyOnLoadKeepsItsTargetOrItsOwnObject) {
  Runtime rt;
  rt.register_scene("S", [](Runtime&) {});
  GameObject* target = nullptr;
  {
    Runtime::BuildBatch batch(rt);
    target = &rt.create_object("target");
    auto& keeper = rt.create_object("keeper");
    keeper.add_component<DontDestroyOnLoad>()._target = Ref<GameObject>(target);
    rt.create_object("self").add_component<DontDestroyOnLoad>();
  }
  // A Ref tests false once its object is destroyed, so the survival check need not touch a raw
  // pointer that may dangle.
  Ref<GameObject> kept(target);
  rt.load_scene_now("S");
  ASSERT_EQ(rt.roots().size(), 2u);
  EXPECT_TRUE(kept);
  EXPECT_EQ(rt.roots()[1]->name(), "self");
}

// Stands in for the system services: an address is noted in a list instead of being opened, so the
// test can compare it and no browser starts.
struct RecordingApp : AppServices {
  std::vector<std::string> opened;
  void open_url(std::string_view url) override { opened.emplace_back(url); }
  std::string device_name() const override { return "box"; }
  bool local_network_reachable() const override { return true; }
};

TEST(Shell, LabelsAndDebugButtons) {
  Runtime rt;
  RecordingApp app;
  MemoryPreferences prefs;
  Platform services;
  services.app = &app;
  services.prefs = &prefs;
  ScopedPlatform scoped(services);
  rt.register_scene(kSceneLobby, [](Runtime&) {});
  auto& version = rt.create_object("version");
  version.add_component<Text>().text = "v0.0.1";
  version.add_component<UIVersion>();
  // The web-site label: hidden while no address is set, else showing and opening it.
  auto& unset = rt.create_object("unset");
  unset.add_component<Text>().text = "placeholder";
  auto& unset_web = unset.add_component<WebSiteText>();
  prefs.set_string(WebSiteText::kWebSiteKey, "");
  auto& debug = rt.create_object("debug").add_component<UIDebug>();
  rt.step(0.016f);
  EXPECT_FALSE(unset.active_self());
  unset_web.ButtonOpenUrl();
  EXPECT_TRUE(app.opened.empty());
  prefs.set_string(WebSiteText::kWebSiteKey, "https://example.org/tiltaim");
  auto& site = rt.create_object("site");
  site.add_component<Text>().text = "placeholder";
  auto& web = site.add_component<WebSiteText>();
  rt.step(0.016f);
  EXPECT_EQ(version.get_component<Text>()->text, "");
  EXPECT_TRUE(site.active_self());
  EXPECT_EQ(site.get_component<Text>()->text, "https://example.org/tiltaim");
  web.ButtonOpenUrl();
  EXPECT_EQ(app.opened, (std::vector<std::string>{"https://example.org/tiltaim"}));
  prefs.set_int("screenSize", 1);
  debug.ButtonDebugRAZ();
  EXPECT_FALSE(prefs.has_key("screenSize"));
  debug.ButtonDebug();
  rt.step(0.016f);
  EXPECT_EQ(rt.active_scene(), kSceneLobby);
}

}  // namespace
}  // namespace tiltaim
