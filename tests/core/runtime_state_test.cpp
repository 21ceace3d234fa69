// State held by the runtime: what a design calls class-level lives in one object per runtime, so
// two runtimes (two cases of one test process) never share it, and it goes with its runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/component.h"
#include "core/event.h"
#include "core/game_object.h"
#include "core/runtime.h"

namespace tiltaim {
namespace {

struct Registry {
  std::vector<std::string> names;
  Event<int> changed;
};

// Records its own end, and whether the registry was still there for it.
struct Witness {
  std::vector<std::string>* log = nullptr;
  ~Witness() {
    if (log) log->push_back("witness state destroyed");
  }
};

class Registers : public Component {
  TILTAIM_COMPONENT(Registers)
 public:
  std::vector<std::string>* log = nullptr;

 protected:
  void on_wake() override { game_object().runtime().state<Registry>().names.push_back("in"); }
  void on_destroy() override {
    Registry& registry = game_object().runtime().state<Registry>();
    if (log) log->push_back("on_destroy sees " + std::to_string(registry.names.size()));
  }
};

TEST(RuntimeState, EachRuntimeHasItsOwnMadeOnFirstUseAndTheCurrentOneIsReachedWithout) {
  Runtime first;
  first.state<Registry>().names.push_back("first");
  EXPECT_EQ(&first.state<Registry>(), &Runtime::current_state<Registry>());
  {
    Runtime second;
    EXPECT_TRUE(second.state<Registry>().names.empty()) << "a new runtime starts afresh";
    EXPECT_EQ(&Runtime::current_state<Registry>(), &second.state<Registry>());
    second.state<Registry>().names.push_back("second");
    EXPECT_EQ(first.state<Registry>().names, (std::vector<std::string>{"first"}));
  }
  EXPECT_EQ(&Runtime::current_state<Registry>(), &first.state<Registry>());
  EXPECT_EQ(first.state<Registry>().names, (std::vector<std::string>{"first"}));
}

TEST(RuntimeState, LastsAcrossSceneLoads) {
  Runtime rt;
  rt.register_scene("A", [](Runtime& r) { r.create_object("a").add_component<Registers>(); });
  rt.load_scene_now("A");
  rt.load_scene_now("A");
  EXPECT_EQ(rt.state<Registry>().names.size(), 2u);
}

TEST(RuntimeState, GoesAfterEveryObjectSoOnDestroyStillReachesItAndNoHandlerOutlivesIt) {
  std::vector<std::string> log;
  int raised = 0;
  {
    Runtime rt;
    rt.state<Witness>().log = &log;
    rt.create_object("r").add_component<Registers>().log = &log;
    rt.state<Registry>().changed.subscribe([&](int) { ++raised; });
    rt.state<Registry>().changed.raise(1);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"on_destroy sees 1", "witness state destroyed"}));
  EXPECT_EQ(raised, 1);
  Runtime next;
  EXPECT_EQ(next.state<Registry>().changed.subscriber_count(), 0u)
      << "a handler of an earlier runtime went with it";
}

// WebAssembly has no processes to fork, so no death tests there.
#if GTEST_HAS_DEATH_TEST
TEST(RuntimeStateDeathTest, WithoutARuntimeTheProcessStopsSayingToConstructOne) {
  ASSERT_FALSE(Runtime::exists());
  EXPECT_DEATH(Runtime::current_state<Registry>(), "no Runtime exists: construct one");
}
#endif

}  // namespace
}  // namespace tiltaim
