// Events: subscription order, owner-bound subscriptions ending with their owner, nested raises.
#include <gtest/gtest.h>

#include <vector>

#include "core/event.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

// Checks that an event calls its handlers in subscription order and drops those whose owning
// component is destroyed; Listener exists only to be such an owner.
struct Listener : Component {
  TILTAIM_COMPONENT(Listener)
};

TEST(Event, HandlersRunInSubscriptionOrderAndOwnedOnesEndWithTheirOwner) {
  Runtime rt;
  Event<int> event;
  std::vector<int> calls;
  auto& a = rt.create_object("a").add_component<Listener>();
  event.subscribe(a, [&](int v) { calls.push_back(10 + v); });
  event.subscribe([&](int v) { calls.push_back(20 + v); });  // belongs to no instance
  event.raise(1);
  EXPECT_EQ(calls, (std::vector<int>{11, 21}));
  rt.destroy(a.game_object());
  // Destruction waits for the end of a frame, so without this step the owned handler would still
  // run and add 12.
  rt.step(0.01f);
  calls.clear();
  event.raise(2);
  EXPECT_EQ(calls, (std::vector<int>{22}));
  EXPECT_EQ(event.subscriber_count(), 1u);
}

TEST(Event, SubscribingDuringARaiseTakesEffectFromTheNextRaise) {
  Event<> event;
  int inner = 0;
  event.subscribe([&] { event.subscribe([&] { ++inner; }); });
  event.raise();
  EXPECT_EQ(inner, 0);
  // Runs the handler added by the first raise; the one added now waits in turn, so the count is 1.
  event.raise();
  EXPECT_EQ(inner, 1);
}

TEST(Event, RaisingWithoutSubscribersIsHarmless) {
  Event<int> event;
  event.raise(3);
  EXPECT_EQ(event.subscriber_count(), 0u);
}

}  // namespace
}  // namespace tiltaim
