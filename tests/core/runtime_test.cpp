#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime.h"

namespace tiltaim {
namespace {

std::vector<std::string> g_trace;

class Tracer : public Component {
  TILTAIM_COMPONENT(Tracer)
 public:
  std::string tag = "t";
 protected:
  void on_wake() override { g_trace.push_back(tag + ".wake"); }
  void on_enable() override { g_trace.push_back(tag + ".enable"); }
  void on_start() override { g_trace.push_back(tag + ".start"); }
  void on_update() override { g_trace.push_back(tag + ".update"); }
  void on_late_update() override { g_trace.push_back(tag + ".late"); }
  void on_disable() override { g_trace.push_back(tag + ".disable"); }
  void on_destroy() override { g_trace.push_back(tag + ".destroy"); }
};

TEST(Runtime, SmokeOrder) {
  Runtime rt;
  auto& o = rt.create_object("a");
  o.add_component<Tracer>();
  rt.step(0.016f);
  rt.destroy(o);
  rt.step(0.016f);
  std::vector<std::string> expected{"t.wake",   "t.enable", "t.start", "t.update", "t.late",
                                    "t.update", "t.late",   "t.disable", "t.destroy"};
  EXPECT_EQ(g_trace, expected);
}

}  // namespace
}  // namespace tiltaim
