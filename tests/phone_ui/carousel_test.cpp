// The controller's carousel: building it, turning it with the stick, withdrawing screens, the
// indicators, where each arcade event goes (and where its release goes), the menu toggle, the
// review-request and advert screens that withdraw themselves, and the button numbering.
#include <gtest/gtest.h>

#include "core/app_services.h"
#include "core/ui/button.h"
#include "core/ui/toggle.h"
#include "phone_ui/arcade_stick.h"
#include "phone_ui/phone_ui_fixture.h"
#include "phone_ui/ui_advert_screen.h"
#include "phone_ui/ui_ask_comment.h"
#include "phone_ui/ui_game_toggle_menu.h"

namespace tiltaim::test {
namespace {

using Strings = std::vector<std::string>;

// Works a controller's carousel by calling its button handlers directly and comparing the screen
// shown, the indicators' colours and arcade_log(), in which the screens write what they received,
// such as "A:StickPress". Two states decide what a press does: whether calibrated(true) was
// called, and whether menu_ or game_ is the active view. The tests set these by hand before
// pressing. Child counts are read after a frame, because withdrawn screens and indicators stay in
// the hierarchy until then.
class Carousel : public PhoneUiFixture {
 protected:
  void SetUp() override {
    // Emptied first, because the tests compare the whole log and events from an earlier test would
    // spoil that.
    arcade_log().clear();
    ASSERT_NE(connect(), nullptr);
  }

  std::vector<Colour> indicators(const UIGameClientScreen& c) const {
    std::vector<Colour> out;
    for (const Ref<Image>& i : c.SliderList) out.push_back(i->colour);
    return out;
  }

  // The object must carry an Animator; nothing here checks for a missing one.
  static bool blinking(GameObject& o) {
    return o.get_component<Animator>()->is_trigger_set("Blink");
  }
};

TEST_F(Carousel, BuildingListsTheScreensWithOneNamedIndicatorEachAndShowsTheFirst) {
  UIGameClientScreen& c = build_carousel({"A", "B", "C"});
  ASSERT_EQ(c.ScreenList.size(), 3u);
  ASSERT_EQ(c.SliderList.size(), 3u);
  EXPECT_EQ(c.SliderList[0]->game_object().name(), "Slider0");
  EXPECT_EQ(c.SliderList[2]->game_object().name(), "Slider2");
  EXPECT_EQ(c.SliderList[1]->game_object().get_component<RectTransform>()->size_delta,
            (Vec2{30, 20}));
  EXPECT_TRUE(c.SliderList[0]->preserve_aspect);
  EXPECT_EQ(shown(), Strings{"A"});
  EXPECT_EQ(indicators(c), (std::vector<Colour>{kOnColour, kOffColour, kOffColour}));
  // The build leaves its two indicator templates to be destroyed, so the children are counted only
  // after a frame: three indicators, not five objects.
  frame();
  EXPECT_EQ(c.Sliders->child_count(), 3u) << "the two templates are gone";
}

TEST_F(Carousel, TheStickTurnsToTheNextScreenWrappingAndPassesThePressToIt) {
  UIGameClientScreen& c = build_carousel({"A", "B", "C"});
  calibrated(true);
  c.CurrentScreen(2);
  // From index 2 of three screens the next is 3 modulo 3, so 0. The turn comes before the event is
  // passed on, which is why the log names A and not C.
  c.ButtonStickPress();
  EXPECT_EQ(c.CurrentScreen(), 0);
  EXPECT_EQ(shown(), Strings{"A"});
  EXPECT_EQ(indicators(c), (std::vector<Colour>{kOnColour, kOffColour, kOffColour}));
  c.ButtonStickRelease();
  EXPECT_EQ(arcade_log(), (Strings{"A:StickPress", "A:StickRelease"}));
}

TEST_F(Carousel, BeforeCalibrationTheStickBlinksTheScreenWithoutTurning) {
  UIGameClientScreen& c = build_carousel({"A", "B"});
  c.CurrentScreen(1);
  // The press still reaches the screen that is showing, B, although the carousel does not turn.
  c.ButtonStickPress();
  EXPECT_EQ(c.CurrentScreen(), 1);
  EXPECT_TRUE(blinking(menu_->child(1)));
  EXPECT_EQ(arcade_log(), Strings{"B:StickPress"});
}

TEST_F(Carousel, InTheGameViewTheStickBlinksTheMenuButtonAndGoesToTheGameView) {
  UIGameClientScreen& c = build_carousel({"A", "B"});
  calibrated(true);
  menu_->set_active(false);
  game_->set_active(true);
  // Index 0 is set to have the indicators coloured again, now that the game view is the active
  // one.
  c.CurrentScreen(0);
  EXPECT_EQ(indicators(c), (std::vector<Colour>{kOffColour, kOffColour}))
      << "no page is highlighted in the game view";
  c.ButtonStickPress();
  EXPECT_TRUE(c.blinkMenu->is_trigger_set("Blink"));
  EXPECT_EQ(c.CurrentScreen(), 0);
  c.ButtonAPress();
  EXPECT_EQ(arcade_log(), (Strings{"Game:StickPress", "Game:APress"}));
}

TEST_F(Carousel, WithdrawingKeepsTheIndexSoTheNextScreenShowsAndTheLastWrapsToTheFirst) {
  UIGameClientScreen& c = build_carousel({"A", "B", "C", "D"});
  c.CurrentScreen(2);
  // With A gone the list is B, C, D. The index stays 2, which now means D where it meant C before.
  c.RemoveScreen(menu_->child(0));
  EXPECT_EQ(shown(), Strings{"D"});
  EXPECT_EQ(c.CurrentScreen(), 2);
  EXPECT_EQ(c.SliderList.size(), 3u);
  EXPECT_EQ(indicators(c), (std::vector<Colour>{kOffColour, kOffColour, kOnColour}));
  // Child 3 is still D, because A leaves the hierarchy only with the next frame. The list shrinks
  // to B and C, index 2 is past its end, and the carousel wraps to 0, so B shows.
  c.RemoveScreen(menu_->child(3));  // D, the current last screen
  EXPECT_EQ(shown(), Strings{"B"});
  EXPECT_EQ(c.CurrentScreen(), 0);
  frame();
  EXPECT_EQ(c.Sliders->child_count(), 2u) << "each withdrawn screen took its own indicator";
  EXPECT_EQ(menu_->child_count(), 2u);
}

TEST_F(Carousel, ScreensThatAreNotListedOrAListNotBuiltYetChangeNothing) {
  // While the batch is open the new component has not woken, so its screen list is still empty
  // when the calls below reach it.
  Runtime::BuildBatch batch(runtime_);
  auto& early = runtime_.create_object("Early").add_component<UIGameClientScreen>();
  GameObject& stranger = runtime_.create_object("Stranger");
  early.SetScreen(stranger);  // no screen yet: no modulo by zero
  early.RemoveScreen(stranger);
  early.CurrentScreen(3);
  EXPECT_EQ(early.CurrentScreen(), 0);
}

#ifdef NDEBUG
// Built only where NDEBUG is defined, so where the standard assert is switched off.
TEST_F(Carousel, SetScreenWithAScreenNotInTheListIsRefusedWithAnError) {
  UIGameClientScreen& c = build_carousel({"A", "B"});
  c.CurrentScreen(1);
  GameObject& stranger = runtime_.create_object("Stranger");
  LogCapture log;
  c.SetScreen(stranger);
  c.RemoveScreen(stranger);
  // Both calls are given the stranger, yet exactly one error is expected: SetScreen reports it,
  // while RemoveScreen passes over a screen it does not list.
  EXPECT_EQ(log.count_containing(LogLevel::Error, "Stranger is not one of the carousel"), 1);
  EXPECT_EQ(shown(), Strings{"B"});
  EXPECT_EQ(c.ScreenList.size(), 2u);
}
#endif

TEST_F(Carousel, AReleaseGoesToTheScreenThatTookItsPress) {
  UIGameClientScreen& c = build_carousel({"A", "B"});
  calibrated(true);
  c.ButtonAPress();  // screen A; then the controller switches to the game view
  menu_->set_active(false);
  game_->set_active(true);
  // The game view is active by now, but the release must follow its press to screen A, or A would
  // be left with a button held down.
  c.ButtonARelease();
  c.ButtonBRelease();  // its press went nowhere
  c.ButtonBPress();
  c.ButtonBRelease();
  EXPECT_EQ(arcade_log(), (Strings{"A:APress", "A:ARelease", "Game:BPress", "Game:BRelease"}));
}

TEST_F(Carousel, WithoutALocalCursorTheStickDoesNothingAndTheOtherEventsStillGo) {
  UIGameClientScreen& c = build_carousel({"A", "B"});
  desktop_.despawn(kOwn);
  // The despawn has to reach the phone first; the assertion below makes sure that the local cursor
  // is really gone.
  frame();
  ASSERT_EQ(ClientCursor::InstanceLocal(), nullptr);
  c.ButtonStickPress();
  c.ButtonStickRelease();
  c.ButtonAPress();
  EXPECT_EQ(c.CurrentScreen(), 0);
  // Nothing is calibrated here, so with a cursor the stick would have blinked this screen. No
  // blink and no stick event in the log show that the missing cursor stops the press before
  // either.
  EXPECT_FALSE(blinking(menu_->child(0)));
  EXPECT_EQ(arcade_log(), Strings{"A:APress"});
}

TEST_F(Carousel, TheMenuToggleSnapsBackBeforeCalibrationAndSwitchesAfterIt) {
  UIGameClientScreen& c = build_carousel({"A", "B"});
  GameObject& button = runtime_.create_object("MenuToggle");
  auto& toggle = button.add_component<Toggle>();
  // On stands for the menu view and off for the game view, so the toggle starts in agreement with
  // the menu that is showing.
  toggle.set_is_on(true);
  auto& menu = button.add_component<UIGameToggleMenu>();
  menu.Menu = Ref<GameObject>(menu_);
  menu.Game = Ref<GameObject>(game_);
  auto& blink = button.add_component<Animator>();
  blink.set_controller(blink_controller());
  menu.blink = Ref<Animator>(&blink);
  toggle.on_value_changed.subscribe(menu, [&menu](bool on) { menu.ToggleMenu(on); });
  frame();
  // Moved away from 0, so that the checks can tell a kept index from one that was reset.
  c.CurrentScreen(1);

  // This click turns the toggle off and so asks for the game view, which is refused before
  // calibration; the handler has to turn the toggle on again, or it would disagree with the view.
  toggle.click();
  EXPECT_TRUE(toggle.is_on()) << "snapped back";
  EXPECT_TRUE(blink.is_trigger_set("Blink"));
  EXPECT_TRUE(menu_->active_self());
  EXPECT_FALSE(game_->active_self());
  EXPECT_EQ(c.CurrentScreen(), 1) << "the option menu stays as it was";

  calibrated(true);
  toggle.click();
  EXPECT_FALSE(menu_->active_self());
  EXPECT_TRUE(game_->active_self());
  toggle.click();
  EXPECT_TRUE(menu_->active_self());
  EXPECT_EQ(c.CurrentScreen(), 0) << "every mode change starts at the first screen";
}

// Records the addresses it is asked to open and opens nothing, so a test can compare them.
class AppServicesStub : public AppServices {
 public:
  void open_url(std::string_view url) override { opened.emplace_back(url); }
  std::string device_name() const override { return "phone"; }
  bool local_network_reachable() const override { return true; }
  std::vector<std::string> opened;
};

TEST_F(Carousel, TheReviewScreenAsksUntilTheUserWasSentToTheStorePage) {
  AppServicesStub app;
  Platform services = platform();
  services.app = &app;
  // Covers the carousel's build as well as the press. It is declared after `app`, so it ends
  // before the stub it points to is destroyed.
  ScopedPlatform with_app(services);
  UIGameClientScreen& c = build_carousel({"Calibration", "Review", "After"}, [](GameObject& s) {
    if (s.name() == "Review") s.add_component<UIAskComment>();
  });
  // The fallback is -1, so reading 1 proves that the build wrote the key.
  EXPECT_EQ(prefs_.get_int(UIAskComment::kAskCommentKey, -1), 1) << "a missing key is stored";
  ASSERT_EQ(c.ScreenList.size(), 3u);
  c.CurrentScreen(1);
  // Stored only after the carousel was built, so the review screen has to look the address up when
  // it is pressed.
  prefs_.set_string(UIAskComment::kStorePageKey, "https://store.example/tiltaim");
  menu_->child(1).get_component<UIAskComment>()->ButtonAPress();
  EXPECT_EQ(app.opened, Strings{"https://store.example/tiltaim"});
  EXPECT_EQ(prefs_.get_int(UIAskComment::kAskCommentKey, -1), 0);
  // The press also withdraws the review screen; index 1 stays and now means the screen after it.
  EXPECT_EQ(c.ScreenList.size(), 2u);
  EXPECT_EQ(shown(), Strings{"After"});
}

TEST_F(Carousel, AStoredNoAndTheAdvertScreenWithdrawOnceEachWhileTheCarouselIsBuilt) {
  // 0 is the value the review screen stores once the user was sent to the store page, so it must
  // withdraw without asking.
  prefs_.set_int(UIAskComment::kAskCommentKey, 0);
  UIGameClientScreen& c =
      build_carousel({"Calibration", "Review", "Advert", "Special"}, [](GameObject& s) {
        if (s.name() == "Review") s.add_component<UIAskComment>();
        if (s.name() == "Advert") s.add_component<UIAdvertScreen>();
      });
  // Two neighbouring screens withdraw while the carousel is being built. Skipping one of them, or
  // taking one out twice, would leave a different count or different names here.
  ASSERT_EQ(c.ScreenList.size(), 2u);
  EXPECT_EQ(c.ScreenList[0]->name(), "Calibration");
  EXPECT_EQ(c.ScreenList[1]->name(), "Special");
  EXPECT_EQ(c.SliderList.size(), 2u);
  EXPECT_EQ(shown(), Strings{"Calibration"});
  EXPECT_EQ(prefs_.get_int(UIAskComment::kAskCommentKey, -1), 0);
  frame();
  EXPECT_EQ(c.Sliders->child_count(), 2u) << "one indicator per remaining screen";
  calibrated(true);
  c.ButtonStickPress();
  c.ButtonStickPress();
  EXPECT_EQ(shown(), Strings{"Calibration"}) << "two screens: two turns come back";
}

TEST_F(Carousel, ArcadeStickNumbersTheActiveButtonsBeneathItInHierarchyOrder) {
  GameObject& pad = runtime_.create_object("Pad");
  // The pad has a button of its own, which comes first in the hierarchy and so gets number 0.
  pad.add_component<Button>();
  std::vector<Button*> buttons{pad.get_component<Button>()};
  for (const char* name : {"Stick", "Hidden", "A"}) {
    GameObject& b = pad.create_child(name);
    buttons.push_back(&b.add_component<Button>());
    // An inactive button gets no number and leaves no gap: Stick is 1 and A is 2.
    if (std::string(name) == "Hidden") b.set_active(false);
  }
  auto& stick = pad.add_component<ArcadeStick>();
  std::vector<int> clicked;
  // The buttons are in place before this frame, in which the stick can find and number them.
  frame();
  for (Button* b : buttons) b->click();  // the default handler does nothing
  stick.OnClicButton = [&](std::int32_t i) { clicked.push_back(i); };
  // Four buttons are clicked but three numbers arrive, since the hidden one reports nothing.
  for (Button* b : buttons) b->click();
  EXPECT_EQ(clicked, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace tiltaim::test
