// The player registry: connection order, and the order of list changes and notifications.
#include <gtest/gtest.h>

#include "connection/network_player_manager.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

TEST(NetworkPlayerManager, ListsInConnectionOrderAndNotifiesAfterEachChange) {
  Runtime rt;
  auto& a = rt.create_object("A");
  auto& b = rt.create_object("B");
  std::vector<std::string> seen;
  NetworkPlayerManager::ConnectedPlayerCallback.subscribe([&](GameObject* p) {
    seen.push_back("+" + p->name() + " size " +
                   std::to_string(NetworkPlayerManager::AllPlayerGameObject.size()));
  });
  NetworkPlayerManager::DisconectedPlayerCallback.subscribe([&](GameObject* p) {
    const auto& all = NetworkPlayerManager::GetAllPlayerGameObject();
    seen.push_back("-" + p->name() + " first " +
                   (all.empty() ? std::string("none") : all[0]->name()));
  });
  NetworkPlayerManager::AddPlayer(a);
  NetworkPlayerManager::AddPlayer(b);
  EXPECT_EQ(NetworkPlayerManager::AllPlayerGameObject[0].get(), &a);
  EXPECT_EQ(NetworkPlayerManager::AllPlayerGameObject[1].get(), &b);
  NetworkPlayerManager::RemovePlayer(a);
  NetworkPlayerManager::RemovePlayer(b);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"+A size 1", "+B size 2", "-A first B", "-B first none"}));
  EXPECT_EQ(&NetworkPlayerManager::GetAllPlayerGameObject(),
            &NetworkPlayerManager::AllPlayerGameObject)
      << "the live list, not a copy";
}

TEST(NetworkPlayerManager, RemovingAnAbsentObjectStillNotifies) {
  Runtime rt;
  auto& a = rt.create_object("A");
  int removed = 0;
  NetworkPlayerManager::DisconectedPlayerCallback.subscribe([&](GameObject*) { ++removed; });
  NetworkPlayerManager::RemovePlayer(a);
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(NetworkPlayerManager::AllPlayerGameObject.empty());
}

}  // namespace
}  // namespace tiltaim
