// What holds the driving phone's moves back: the local mouse's yield and a phone lying still.
// The gate's rules as a table of timed steps, then the selector and the desktop's card with a
// local-pointer watch the test drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/local_pointer_watch.h"
#include "desktop/pointer_gate.h"
#include "link/desktop_fixture.h"
#include "pc_ui/ui_server_status.h"

namespace tiltaim::test {
namespace {

// One call of the gate: at `at_s`, a local move, or a phone move to (x, y), and what follows.
struct Step {
  double at_s;
  bool local = false;
  float x = 0.5f, y = 0.5f;
  bool allowed = true;
  PointerHold hold = PointerHold::None;
};

struct GateCase {
  const char* name;
  std::vector<Step> steps;
};

class Gate : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gate, HoldsThePhonesMovesBackAsTheStepsSay) {
  PointerGate gate;  // 3 s yield, 5 s at rest, turns past 0.005
  for (const Step& s : GetParam().steps) {
    if (s.local) {
      gate.local_motion(s.at_s);
      continue;
    }
    EXPECT_EQ(gate.allows(s.x, s.y, s.at_s), s.allowed) << "at " << s.at_s << " s";
    EXPECT_EQ(gate.hold(s.at_s), s.hold) << "at " << s.at_s << " s";
  }
}

constexpr PointerHold kMouse = PointerHold::LocalMouse;
constexpr PointerHold kRest = PointerHold::PhoneAtRest;

INSTANTIATE_TEST_SUITE_P(
    Cases, Gate,
    ::testing::Values(
        GateCase{"APhoneThatTurnsAlwaysMoves",
                 {{0.0}, {2.0, false, 0.51f}, {4.0, false, 0.52f}, {8.0, false, 0.5f, 0.49f}}},
        GateCase{"AStillPhoneStopsAfterFiveSecondsAndATurnWakesIt",
                 {{0.0},
                  {4.9, false, 0.504f},  // within the stillness
                  {5.0, false, 0.5f, 0.5f, false, kRest},
                  {9.0, false, 0.503f, 0.5f, false, kRest},
                  {9.1, false, 0.51f, 0.5f, true}}},
        GateCase{"TheLocalMouseHoldsEveryPhoneMoveForThreeSeconds",
                 {{0.0},
                  {1.0, true},
                  {1.5, false, 0.6f, 0.5f, false, kMouse},
                  {3.9, false, 0.7f, 0.5f, false, kMouse},
                  // Yield over: the phone takes the pointer back with its next turn.
                  {4.0, false, 0.7f, 0.5f, false, kMouse},
                  {4.1, false, 0.71f, 0.5f, true}}},
        GateCase{"EachLocalMoveStartsTheYieldAgain",
                 {{0.0},
                  {1.0, true},
                  {3.5, true},
                  {6.4, false, 0.6f, 0.5f, false, kMouse},
                  {6.6, false, 0.7f, 0.5f, true}}},
        GateCase{"APhoneAtRestStaysHeldAfterTheYield",
                 {{0.0},
                  {6.0, false, 0.5f, 0.5f, false, kRest},
                  {7.0, true},
                  {8.0, false, 0.5f, 0.5f, false, kMouse},
                  {11.0, false, 0.5f, 0.5f, false, kMouse},
                  {11.1, false, 0.5f, 0.52f, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A watch that reports a local move when the test says so.
class ScriptedWatch final : public LocalPointerWatch {
 public:
  bool moved = false;
  bool take_local_motion() override { return std::exchange(moved, false); }
};

class LocalMouse : public DesktopFixture {
 protected:
  LocalMouse() : watched_(with_watch()) {
    add_selector();
    status_ = &runtime_.create_object("Card").add_component<UIServerStatus>();
    frame();
  }

  Platform with_watch() {
    Platform p = services();
    p.pointer_watch = &watch_;
    return p;
  }

  int moves() const {
    int n = 0;
    for (const auto& c : injected()) n += c.rfind("SetCursorPos", 0) == 0 ? 1 : 0;
    return n;
  }
  // `seconds` of frames in which the phone sends `x` with every frame.
  void stream(FakePhone& phone, float x, double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame_s) {
      phone.position(x, 0.5f);
      frame();
    }
  }
  std::string card() const { return status_->PhonesText(); }

  ScriptedWatch watch_;
  ScopedPlatform watched_;
  UIServerStatus* status_ = nullptr;
};

TEST_F(LocalMouse, TheMouseTakesThePointerForTheYieldAndThePhoneTakesItBackByTurning) {
  FakePhone& phone = connect_phone();
  stream(phone, 0.25f, 0.5);
  ASSERT_GT(moves(), 0);
  forget_injected();
  watch_.moved = true;
  stream(phone, 0.3f, 2.9);  // turning, and still yielding
  EXPECT_EQ(moves(), 0) << injected().front();
  EXPECT_NE(card().find("Your mouse has the pointer"), std::string::npos) << card();
  stream(phone, 0.3f, 0.3);  // the yield is over but the phone has not turned since
  EXPECT_EQ(moves(), 0) << injected().front();
  stream(phone, 0.35f, kFrame_s);
  EXPECT_EQ(injected().back(), "SetCursorPos 672 540");
  EXPECT_EQ(card().find("Your mouse"), std::string::npos) << card();
}

TEST_F(LocalMouse, APhoneLyingStillStopsMovingTheCursorUntilItTurns) {
  FakePhone& phone = connect_phone();
  stream(phone, 0.25f, 4.8);
  forget_injected();
  stream(phone, 0.25f, 0.5);
  const int before_rest = moves();
  forget_injected();
  stream(phone, 0.252f, 2.0);  // less than a turn
  EXPECT_GT(before_rest, 0) << "moves go on until 5 s of stillness";
  EXPECT_EQ(moves(), 0) << injected().front();
  EXPECT_NE(card().find("The phone lies still"), std::string::npos) << card();
  stream(phone, 0.5f, kFrame_s);
  EXPECT_EQ(injected().back(), "SetCursorPos 960 540");
}

}  // namespace
}  // namespace tiltaim::test
