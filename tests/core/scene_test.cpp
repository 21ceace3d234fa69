// Scene loads: replacing objects, surviving objects, deferred loads and the active scene name.
#include <gtest/gtest.h>

#include "core/log.h"
#include "core/runtime.h"
#include "core/singleton.h"

namespace tiltaim {
namespace {

// Checks scene loads and the Singleton base class. A scene is a registered function that fills the
// runtime; load_scene() waits for the end of the frame, while load_scene_now() acts at once. The
// singleton tests follow Instance() when no instance exists, when there are two, before waking and
// after destruction.
TEST(Scene, LoadReplacesEverythingButSurvivingObjects) {
  Runtime rt;
  rt.register_scene("Lobby", [](Runtime& r) { r.create_object("lobby thing"); });
  rt.register_scene("Game", [](Runtime& r) { r.create_object("game thing"); });
  LogCapture log;
  rt.load_scene_now("Lobby");
  auto& keeper = rt.create_object("keeper");
  auto& child = keeper.create_child("kept child");
  // The lobby object was created before the keeper, so it is the first root.
  Ref<GameObject> lobby_thing(rt.roots()[0].get());
  rt.dont_destroy_on_load(keeper);
  rt.load_scene("Game");
  EXPECT_EQ(rt.active_scene(), "Lobby") << "a load waits for the end of the frame";
  rt.step(0.01f);
  EXPECT_EQ(rt.active_scene(), "Game");
  EXPECT_FALSE(lobby_thing);
  // The survivor keeps its place ahead of the new scene's object, and its child stays with it
  // without being marked itself.
  ASSERT_EQ(rt.roots().size(), 2u);
  EXPECT_EQ(rt.roots()[0]->name(), "keeper");
  EXPECT_EQ(keeper.child_count(), 1u);
  EXPECT_EQ(&keeper.child(0), &child);
  EXPECT_EQ(rt.roots()[1]->name(), "game thing");
  EXPECT_EQ(log.count(LogLevel::Info, "scene loaded: Lobby"), 1);
  EXPECT_EQ(log.count(LogLevel::Info, "scene loaded: Game"), 1);
}

TEST(Scene, MarkingAChildMovesItToTheRootLevel) {
  Runtime rt;
  rt.register_scene("S", [](Runtime&) {});
  auto& parent = rt.create_object("parent");
  auto& child = parent.create_child("child");
  // The load removes the parent, so a child left under it would go too.
  rt.dont_destroy_on_load(child);
  rt.load_scene_now("S");
  ASSERT_EQ(rt.roots().size(), 1u);
  EXPECT_EQ(rt.roots()[0].get(), &child);
}

TEST(Scene, UnknownSceneIsReportedAndIgnored) {
  Runtime rt;
  LogCapture log;
  rt.load_scene("Nowhere");
  rt.step(0.01f);
  EXPECT_EQ(log.count_containing(LogLevel::Error, "\"Nowhere\""), 1);
  EXPECT_EQ(rt.active_scene(), "");
}

class Screen : public Singleton<Screen> {
  TILTAIM_COMPONENT(Screen)
 public:
  int wakes = 0;

 protected:
  void on_wake() override {
    // The override hides the base version, so the singleton's own wake step runs only because it
    // is called here.
    Singleton<Screen>::on_wake();
    ++wakes;
  }
};

TEST(Singleton, InstanceWithNoneLoadedLogsEveryReadAndReturnsNothing) {
  Runtime rt;
  LogCapture log;
  EXPECT_EQ(Screen::Instance(), nullptr);
  EXPECT_EQ(Screen::Instance(), nullptr);
  // A failed read is not remembered: two reads give two errors.
  EXPECT_EQ(log.count(LogLevel::Error, "Singleton <Screen> does not exists in the hierarchy."), 2);
}

TEST(Singleton, ASecondInstanceIsReportedAndItsObjectDestroyed) {
  Runtime rt;
  LogCapture log;
  auto& first = rt.create_object("first").add_component<Screen>();
  auto& second_object = rt.create_object("second");
  second_object.add_component<Screen>();
  // The object is already due for destruction but can still be referenced, since it goes only when
  // the frame ends.
  Ref<GameObject> second(second_object);
  EXPECT_EQ(log.count(LogLevel::Error,
                      "second (Screen) You have two singletons of the same type in the hierarchy"),
            1);
  rt.step(0.01f);
  EXPECT_FALSE(second);
  EXPECT_EQ(Screen::Instance(), &first);
}

TEST(Singleton, InstanceReadBeforeWakingFindsThatComponentAndWakingKeepsIt) {
  Runtime rt;
  LogCapture log;
  Screen* screen = nullptr;
  {
    Runtime::BuildBatch batch(rt);
    screen = &rt.create_object("screen").add_component<Screen>();
    // The component has not woken yet, so this read has to find it by searching. Its later wake
    // must not report it as a second instance, hence the check for zero errors.
    EXPECT_EQ(Screen::Instance(), screen);
  }
  EXPECT_EQ(screen->wakes, 1);
  EXPECT_EQ(Screen::Instance(), screen);
  EXPECT_EQ(log.errors(), 0);
}

TEST(Singleton, RegistrationEndsWithTheInstanceAndTheNextReadSearchesAgain) {
  Runtime rt;
  auto& a = rt.create_object("a").add_component<Screen>();
  EXPECT_EQ(Screen::Instance(), &a);
  // The registration has to end here, or the last read would return the destroyed instance instead
  // of b.
  rt.destroy(a.game_object());
  rt.step(0.01f);
  auto& b = rt.create_object("b").add_component<Screen>();
  EXPECT_EQ(Screen::Instance(), &b);
}

}  // namespace
}  // namespace tiltaim
