// The player registry: connection order, and the order of list changes and notifications; the
// player template's register component on real player objects of the networking layer, on the
// desktop and on a phone.
#include <gtest/gtest.h>

#include "connection/network_player_manager.h"
#include "core/runtime.h"
#include "link/desktop_fixture.h"
#include "link/phone_fixture.h"
#include "support/subscriptions.h"

namespace tiltaim {
namespace {

// Both callbacks read the registry while they run, so the strings in `seen` fix the order within
// each step: the list changes first, then subscribers are told. Adding A therefore reads size 1,
// not 0, and removing A already finds B at the front.
TEST(NetworkPlayerManager, ListsInConnectionOrderAndNotifiesAfterEachChange) {
  Runtime rt;
  auto& a = rt.create_object("A");
  auto& b = rt.create_object("B");
  std::vector<std::string> seen;
  test::Subscriptions subscriptions;
  subscriptions.add(NetworkPlayerManager::state().ConnectedPlayerCallback, [&](GameObject* p) {
    seen.push_back("+" + p->name() + " size " +
                   std::to_string(NetworkPlayerManager::state().AllPlayerGameObject.size()));
  });
  subscriptions.add(NetworkPlayerManager::state().DisconectedPlayerCallback, [&](GameObject* p) {
    // By the time B's removal is announced the list is empty, so the first entry may be read only
    // after the empty check; that step yields "none".
    const auto& all = NetworkPlayerManager::GetAllPlayerGameObject();
    seen.push_back("-" + p->name() + " first " +
                   (all.empty() ? std::string("none") : all[0]->name()));
  });
  NetworkPlayerManager::AddPlayer(a);
  NetworkPlayerManager::AddPlayer(b);
  EXPECT_EQ(NetworkPlayerManager::state().AllPlayerGameObject[0].get(), &a);
  EXPECT_EQ(NetworkPlayerManager::state().AllPlayerGameObject[1].get(), &b);
  NetworkPlayerManager::RemovePlayer(a);
  NetworkPlayerManager::RemovePlayer(b);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"+A size 1", "+B size 2", "-A first B", "-B first none"}));
  EXPECT_EQ(&NetworkPlayerManager::GetAllPlayerGameObject(),
            &NetworkPlayerManager::state().AllPlayerGameObject)
      << "the live list, not a copy";
}

// RemovePlayer notifies whether or not the object was listed. Here A was created but not added,
// yet the callback runs once, so subscribers cannot take a notification as proof that the list
// shrank.
TEST(NetworkPlayerManager, RemovingAnAbsentObjectStillNotifies) {
  Runtime rt;
  auto& a = rt.create_object("A");
  int removed = 0;
  test::Subscriptions subscriptions;
  subscriptions.add(NetworkPlayerManager::state().DisconectedPlayerCallback,
                    [&](GameObject*) { ++removed; });
  NetworkPlayerManager::RemovePlayer(a);
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(NetworkPlayerManager::state().AllPlayerGameObject.empty());
}

using test::DesktopFixture;
using test::FakePhone;
using test::PhoneFixture;

using DesktopRegistry = DesktopFixture;

TEST_F(DesktopRegistry, APlayerObjectRegistersBeforeAnyOtherStartUpStepAndLeavesWithItsConnection) {
  std::vector<std::string> seen;
  test::Subscriptions subscriptions;
  subscriptions.add(NetworkPlayerManager::state().ConnectedPlayerCallback, [&](GameObject* p) {
    // The cursor sits on the same player object, so finding it present but not woken shows that
    // registration comes before that component's start-up. A missing or already woken cursor would
    // give "?" and fail the comparison.
    const auto* cursor = p->get_component<ClientCursor>();
    seen.push_back(
        std::string("+ listed ") +
        (NetworkPlayerManager::state().AllPlayerGameObject.back().get() == p ? "yes" : "no") +
        ", cursor " + (cursor && !cursor->woken() ? "not woken yet" : "?"));
  });
  subscriptions.add(NetworkPlayerManager::state().DisconectedPlayerCallback, [&](GameObject* p) {
    seen.push_back(std::string("- listed ") +
                   (NetworkPlayerManager::state().AllPlayerGameObject.empty() ? "no" : "yes") +
                   ", " + p->name());
  });
  FakePhone& phone = connect_phone();
  // Copied while the phone is still connected, because the expected text is built after it has
  // left and its object has been removed.
  const std::string name = layer_.find_object(phone.own)->name();
  EXPECT_FALSE(NetworkPlayerManager::state().MyPlayer) << "the desktop has no local player";
  phone.leave();
  frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"+ listed yes, cursor not woken yet",
                                            "- listed no, " + name}));
}

using PhoneRegistry = PhoneFixture;

TEST_F(PhoneRegistry, MyPlayerIsSetByTheLocalPlayerEventAndClearedWithItsObject) {
  start_client();
  std::vector<bool> my_player_at_creation;
  test::Subscriptions subscriptions;
  // Samples MyPlayer inside each add notification. Two spawns give two samples, and both must be
  // false, even the one for this phone's own object: being listed comes before being known as the
  // local player.
  subscriptions.add(NetworkPlayerManager::state().ConnectedPlayerCallback, [&](GameObject*) {
    my_player_at_creation.push_back(bool(NetworkPlayerManager::state().MyPlayer));
  });
  desktop_.spawn(3, false);  // another phone's object
  desktop_.spawn(kOwn, true);
  frame();
  EXPECT_EQ(my_player_at_creation, (std::vector<bool>{false, false}))
      << "empty until the networking layer's local-player event";
  GameObject* mine = layer_.find_object(kOwn);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(NetworkPlayerManager::state().MyPlayer.get(), mine);
  EXPECT_EQ(NetworkPlayerManager::state().AllPlayerGameObject.size(), 2u);

  desktop_.despawn(3);  // never the local player: MyPlayer stays
  frame();
  EXPECT_EQ(NetworkPlayerManager::state().MyPlayer.get(), mine);
  // Despawning the phone's own object has to clear both MyPlayer and its list entry; the other
  // object is already gone, so the list ends up empty.
  desktop_.despawn(kOwn);
  frame();
  EXPECT_FALSE(NetworkPlayerManager::state().MyPlayer);
  EXPECT_TRUE(NetworkPlayerManager::state().AllPlayerGameObject.empty());
}

}  // namespace
}  // namespace tiltaim
