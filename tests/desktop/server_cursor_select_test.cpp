// The desktop's active-cursor driver: which phone drives the cursor, fractions to pixels, the
// 0.5 s freshness window, handlers across restarts, the phone role, and the frame-phase lock to
// the driving phone's stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/display.h"
#include "core/frame_loop.h"
#include "core/log.h"
#include "core/screen_layout.h"
#include "link/desktop_fixture.h"
#include "platform/prefs/memory_preferences.h"
#include "support/subscriptions.h"

namespace tiltaim::test {
namespace {

struct PixelCase {
  float resolution_px;
  float fraction;
  std::optional<std::int32_t> pixel;
};

class FractionToPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(FractionToPixel, MultipliesInFloatsAndTruncatesTowardsZero) {
  EXPECT_EQ(ServerCursorSelect::FractionToPixel(GetParam().resolution_px, GetParam().fraction),
            GetParam().pixel);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, FractionToPixel,
    ::testing::Values(PixelCase{1920, 0.0f, 0}, PixelCase{1920, 0.5f, 960},
                      PixelCase{1920, 1.0f, 1920},  // one past the last pixel
                      PixelCase{1920, -0.05f, -96}, PixelCase{1920, 0.9999f, 1919},
                      PixelCase{1920, 0.60526f, 1162}, PixelCase{1080, 0.39474f, 426},
                      PixelCase{1920, -0.0001f, 0},  // -0.19 truncates to 0, not -1
                      PixelCase{1920, 1.5f, 2880},
                      // Beyond the 32-bit range the conversion would be undefined: saturate.
                      PixelCase{1920, 1e30f, kMax}, PixelCase{1920, -1e30f, kMin},
                      PixelCase{1920, kInf, kMax}, PixelCase{1920, kNaN, std::nullopt}));

class Selector : public DesktopFixture {
 protected:
  Selector() : select_(add_selector()) { frame(); }

  std::string last_move() const {
    for (auto it = injected().rbegin(); it != injected().rend(); ++it)
      if (it->rfind("SetCursorPos", 0) == 0) return *it;
    return "";
  }
  int moves() const {
    int n = 0;
    for (const auto& c : injected()) n += c.rfind("SetCursorPos", 0) == 0 ? 1 : 0;
    return n;
  }

  ServerCursorSelect& select_;
};

TEST_F(Selector, MapsTheCurrentPhonesFractionsToDesktopPixelsUnclamped) {
  FakePhone& phone = connect_phone();
  EXPECT_EQ(moves(), 0) << "a phone that has sent nothing moves nothing";
  phone.position(-0.05f, 0.9999f);
  frame();
  EXPECT_EQ(last_move(), "SetCursorPos -96 1079");
}

TEST_F(Selector, RepeatsTheLastPositionUntilItIsHalfASecondOld) {
  FakePhone& phone = connect_phone();
  phone.position(0.5f, 0.25f);
  frame();
  // The position was handled before that frame, at the previous frame's time.
  EXPECT_EQ(last_move(), "SetCursorPos 960 270");
  forget_injected();
  runtime_.step(0.45f);  // 0.465 s after the stamp
  EXPECT_EQ(moves(), 1) << "the same position again, without a new one";
  runtime_.step(0.04f);  // 0.505 s
  EXPECT_EQ(moves(), 1) << "released to the physical mouse";
  EXPECT_FALSE(select_._mousePositionUpdate());
}

TEST_F(Selector, TheNewestPhoneDrivesAndOthersLeavingChangeNothing) {
  FakePhone& a = connect_phone();
  FakePhone& b = connect_phone();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(b));
  EXPECT_EQ(ClientCursor::InstanceLocal(), cursor_of(b)) << "the desktop's local cursor";
  b.position(0.5f, 0.5f);
  a.position(0.25f, 0.25f);
  frame();
  EXPECT_EQ(last_move(), "SetCursorPos 960 540") << "A's positions are ignored";
  // A's buttons still press, at wherever B put the cursor.
  a.command("CmdLeftClic");
  frame();
  EXPECT_EQ(buttons(), std::vector<std::string>{kLeftDown});

  FakePhone& c = connect_phone();
  a.leave();
  b.leave();  // neither is current: nothing changes
  frame();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(c));
  c.leave();
  frame();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), nullptr) << "nobody is left";
  EXPECT_FALSE(select_._mousePositionUpdate());
}

TEST_F(Selector, WhenTheCurrentPhoneLeavesTheOldestRemainingOneDrivesAtOnce) {
  FakePhone& a = connect_phone();
  FakePhone& b = connect_phone();
  FakePhone& c = connect_phone();
  c.leave();
  frame();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(a));
  EXPECT_EQ(cursor_of(a)->ServerOnlyServerCursorSelect_.get(), &select_)
      << "its back-link was set when it connected";
  a.position(0.1f, 0.1f);
  frame();
  EXPECT_EQ(last_move(), "SetCursorPos 192 108");
  b.leave();  // not current: nothing changes
  frame();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(a));
}

// A connection that ends without its phone's goodbye (lost, or a forged disconnect) is no
// leave: the phone keeps driving through the wait, and its next connection takes the place back.
TEST_F(Selector, ALostDrivingPhoneKeepsItsRoleThroughTheWaitAndComesBackToIt) {
  FakePhone& a = connect_phone();
  FakePhone& b = connect_phone();
  ClientCursor* const driving = cursor_of(b);
  int left = 0;
  test::Subscriptions subscriptions;
  subscriptions.add(NetworkPlayerManager::state().DisconectedPlayerCallback,
                    [&](GameObject*) { ++left; });
  b.vanish();
  frames(3);
  pass_s(4.0);  // most of the wait
  frames(20);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(cursor_of(b), driving) << "the object stays";
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), driving);
  a.position(0.25f, 0.25f);
  frame();
  EXPECT_EQ(last_move(), "") << "the older phone does not take over";

  FakePhone& back = connect_phone(&b.peer.sessions.identity);
  EXPECT_EQ(back.own, b.own) << "the same player object, its own again";
  back.position(0.5f, 0.5f);
  frame();
  EXPECT_EQ(last_move(), "SetCursorPos 960 540");
  EXPECT_EQ(left, 0);
  EXPECT_EQ(layer_.stats().resumed, 1u);
  back.command("CmdLeftClic");
  frame();
  EXPECT_EQ(buttons(), std::vector<std::string>{kLeftDown}) << "its commands act again";
}

// A goodbye, or the end of the wait, is the leave: the oldest phone left drives at once.
TEST_F(Selector, AGoodbyeOrTheEndOfTheWaitHandsTheCursorToTheOldestPhone) {
  FakePhone& a = connect_phone();
  FakePhone& b = connect_phone();
  b.leave();
  frame();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(a)) << "at once";
  EXPECT_EQ(layer_.stats().places_kept, 0u);

  FakePhone& c = connect_phone();
  ASSERT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(c));
  c.vanish();
  frames(3);
  ASSERT_NE(cursor_of(c), nullptr);
  pass_s(layer_.config().loss_grace_s);
  frames(20);  // the wait's end is looked at every quarter of a second
  EXPECT_EQ(cursor_of(c), nullptr);
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(a));
  EXPECT_FALSE(layer_.connection_slots()[1].has_value()) << "its slot is free again";
}

TEST_F(Selector, HandlersOfASelectorThatIsGoneDoNothingAndTheNewestSelectorLinks) {
  FakePhone& a = connect_phone();
  runtime_.destroy(select_.game_object());
  frame();
  ServerCursorSelect& second = add_selector();
  frame();
  ServerCursorSelect& third = add_selector();
  frame();
  FakePhone& b = connect_phone();
  EXPECT_EQ(cursor_of(b)->ServerOnlyServerCursorSelect_.get(), &third)
      << "connect handlers run in subscription order: the newest one's link stays";
  EXPECT_EQ(cursor_of(a)->ServerOnlyServerCursorSelect_.get(), &third)
      << "each start links the phones already there; the newest selector's link stays";
  (void)second;
  // Three starts subscribed the shared disconnect handler three times; it promotes once.
  FakePhone& c = connect_phone();
  c.leave();
  frame();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(a));
  b.command("CmdLeftClic");
  frame();
  EXPECT_EQ(buttons(), std::vector<std::string>{kLeftDown});
}

TEST_F(Selector, ReadsTheResolutionOnceWhenItStartsAndLeavesFullScreen) {
  class ChangingDisplay final : public Display {
   public:
    Resolution resolution{1920, 1080};
    bool full = true;
    Resolution current_resolution() const override { return resolution; }
    bool full_screen() const override { return full; }
    void set_full_screen(bool f) override { full = f; }
  } display;
  platform().display = &display;
  ServerCursorSelect& fresh = add_selector();
  frame();
  EXPECT_FALSE(display.full);
  display.resolution = {800, 600};
  FakePhone& phone = connect_phone();
  phone.position(0.5f, 0.5f);
  frame();
  EXPECT_EQ(fresh.screenResX, 1920.0f);
  EXPECT_EQ(last_move(), "SetCursorPos 960 540");
}

// A phone whose connection is handled after the "Game" scene was loaded and before the frame in
// which its selector starts: its connection event had no subscriber yet.
class SelectorStartingAfterAConnection : public DesktopFixture {
 protected:
  SelectorStartingAfterAConnection() {
    runtime_.register_scene("Game", [this](Runtime&) { add_selector(); });
  }
  // Handshakes a phone with network services only, between two frames.
  FakePhone& connect_phone_between_frames() {
    phones_.push_back(std::make_unique<FakePhone>(wire_, layer_.server_port()));
    FakePhone& p = *phones_.back();
    for (int i = 0; i < 20 && !p.progress(); ++i) layer_.service(0.0);
    EXPECT_NE(p.own, 0u) << "the desktop did not send the phone its player object";
    return p;
  }
};

TEST_F(SelectorStartingAfterAConnection, TakesThePhoneThatIsAlreadyThere) {
  runtime_.load_scene("Game");
  frame();  // the scene loads at the end of this frame; its selector has not started
  FakePhone& early = connect_phone_between_frames();
  ASSERT_EQ(NetworkPlayerManager::GetAllPlayerGameObject().size(), 1u);
  frame();  // the selector starts
  ASSERT_NE(cursor_of(early), nullptr);
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(early));
  EXPECT_NE(cursor_of(early)->ServerOnlyServerCursorSelect_.get(), nullptr);
  early.position(0.25f, 0.5f);
  frame();
  EXPECT_EQ(buttons(), std::vector<std::string>{});
  EXPECT_NE(std::find(injected().begin(), injected().end(), "SetCursorPos 480 540"),
            injected().end())
      << "the early phone drives the cursor";
  early.command("CmdLeftClic");
  frame();
  EXPECT_EQ(buttons(), std::vector<std::string>{kLeftDown}) << "its buttons reach the injector";
}

TEST_F(SelectorStartingAfterAConnection, OfSeveralEarlyPhonesTheNewestDrives) {
  connect_phone_between_frames();
  FakePhone& newest = connect_phone_between_frames();
  runtime_.load_scene("Game");
  frame();
  frame();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(newest));
}

// The screen the phones aim at comes from the screen layout: the primary monitor at its own
// place, another one by the "Monitor" preference, and a new size after the layout changes.
class SelectorOnALayout : public DesktopFixture {
 protected:
  class TwoMonitors final : public ScreenLayout {
   public:
    std::vector<Monitor> monitors_now = {{0, 0, 1920, 1080, false}, {1920, 0, 2560, 1440, true}};
    bool change = false;
    Result<std::vector<Monitor>> monitors() override { return monitors_now; }
    bool layout_changed() override { return std::exchange(change, false); }
  };

  SelectorOnALayout() {
    platform().prefs = &prefs_;
    platform().screen_layout = &layout_;
    add_selector();
    frame();
    phone_ = &connect_phone();
  }
  std::string move_for(float x, float y) {
    phone_->position(x, y);
    frame();
    return injected().back();
  }

  MemoryPreferences prefs_;
  TwoMonitors layout_;
  FakePhone* phone_ = nullptr;
};

TEST_F(SelectorOnALayout, AimsAtThePrimaryMonitorAtItsPlace) {
  EXPECT_EQ(move_for(0.88f, 0.5f), "SetCursorPos 4172 720") << "1920 + 2560 * 0.88";
  EXPECT_EQ(move_for(-0.05f, 0.0f), "SetCursorPos 1792 0") << "unclamped, past its left edge";
}

TEST_F(SelectorOnALayout, TheMonitorPreferencePicksAnotherAndAMissingOneIsThePrimary) {
  prefs_.set_int(ServerCursorSelect::kMonitorKey, 1);
  EXPECT_EQ(move_for(0.5f, 0.5f), "SetCursorPos 960 540");
  LogCapture log;
  prefs_.set_int(ServerCursorSelect::kMonitorKey, 3);
  EXPECT_EQ(move_for(0.5f, 0.5f), "SetCursorPos 3200 720");
  EXPECT_EQ(log.count_containing(LogLevel::Warning, "Monitor 3 does not exist"), 1);
}

TEST_F(SelectorOnALayout, ReadsTheScreenAgainWhenTheLayoutChanges) {
  ASSERT_EQ(move_for(0.5f, 0.5f), "SetCursorPos 3200 720");
  layout_.monitors_now = {{0, 0, 3840, 2160, true}};
  EXPECT_EQ(move_for(0.5f, 0.5f), "SetCursorPos 3200 720") << "no change reported yet";
  layout_.change = true;
  EXPECT_EQ(move_for(0.5f, 0.5f), "SetCursorPos 1920 1080");
}

TEST_F(SelectorOnALayout, EveryPhoneIsToldTheAimedMonitorsSizeAtItsStartAndAgainOnAChange) {
  const auto sizes_told = [](const FakePhone& phone) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const SeenCall& c : phone.peer.calls(MessageType::Rpc))
      if (c.is("RpcMonitorSize")) out.emplace_back(c.i32(0), c.i32(1));
    return out;
  };
  frames(2);  // the phone's cursor starts
  using Sizes = std::vector<std::pair<std::int32_t, std::int32_t>>;
  EXPECT_EQ(sizes_told(*phone_), (Sizes{{2560, 1440}})) << "the primary monitor";
  FakePhone& second = connect_phone();
  frames(2);
  EXPECT_EQ(sizes_told(second), (Sizes{{2560, 1440}}));
  layout_.monitors_now = {{0, 0, 3840, 2160, true}};
  layout_.change = true;
  frames(2);
  EXPECT_EQ(sizes_told(second), (Sizes{{2560, 1440}, {3840, 2160}}));
  EXPECT_EQ(sizes_told(*phone_).back(), (std::pair<std::int32_t, std::int32_t>{3840, 2160}));
  layout_.change = true;  // the same size again: nothing more to tell
  frames(2);
  EXPECT_EQ(sizes_told(second).size(), 2u);
}

TEST(SelectorInThePhoneRole, SwitchesItsObjectOffAndSubscribesNothing) {
  Runtime runtime;
  PersonalNetworkManager::state(runtime).ServerDesign = false;
  GameObject& o = runtime.create_object("ServerCursor");
  o.add_component<ServerCursorSelect>();
  runtime.step(0.02f);
  EXPECT_FALSE(o.active_self());
  const NetworkPlayerManager::State& players = NetworkPlayerManager::state(runtime);
  EXPECT_EQ(players.ConnectedPlayerCallback.subscriber_count(), 0u);
  EXPECT_EQ(players.DisconectedPlayerCallback.subscriber_count(), 0u);
}

// The desktop's frame rate and the driving phone's positions, on a fake clock: a phone sends
// at its own rate, at every phase of the desktop's frames. The desktop keeps its --fps, and the
// driving phone's position moves the cursor the moment it arrives; another phone's does not.
class PhoneStream : public Selector {
 protected:
  struct Outcome {
    long frames = 0;
    int arrivals = 0;
    int moved_at_arrival = 0;  // positions whose pixel was injected in their own dispatch
  };
  Outcome stream(FakePhone& sender, int phone_fps, int desktop_fps = 60, double run_s = 2.0) {
    double clock_s = 100.0;
    double next_arrival_s = clock_s + 0.37 / phone_fps;
    Outcome out;
    FrameLoopConfig config;
    config.fps = desktop_fps;
    config.run_for_s = run_s;
    config.clock_s = [&] { return clock_s; };
    FrameLoop loop(runtime_, config, [&](double timeout_s) {
      if (next_arrival_s > clock_s + timeout_s) {
        clock_s += timeout_s;
        return;
      }
      clock_s = std::max(clock_s, next_arrival_s);
      next_arrival_s += 1.0 / phone_fps;
      // A new x every time, so each position has its own pixel.
      const float x = 0.25f + 0.0001f * static_cast<float>(++out.arrivals);
      sender.position(x, 0.5f);
      const size_t before = injected().size();
      layer_.service(0.0);
      const std::string want =
          "SetCursorPos " + std::to_string(*ServerCursorSelect::FractionToPixel(1920, x)) + " 540";
      for (size_t i = before; i < injected().size(); ++i)
        out.moved_at_arrival += injected()[i] == want;
    });
    loop.run();
    out.frames = loop.stats().frames;
    return out;
  }
};

TEST_F(PhoneStream, TheDesktopKeepsItsFrameRateAndMovesAtEachArrivalForEveryPairOfRates) {
  FakePhone& phone = connect_phone();
  for (int desktop_fps : {30, 60, 144, 240}) {
    for (int phone_fps : {30, 50, 60, 90, 120, 144, 250}) {
      SCOPED_TRACE(std::to_string(desktop_fps) + " fps desktop, " + std::to_string(phone_fps) +
                   " fps phone");
      const Outcome o = stream(phone, phone_fps, desktop_fps);
      const double want_frames = 2.0 * desktop_fps;
      EXPECT_NEAR(static_cast<double>(o.frames), want_frames, want_frames * 0.05) << "2 s";
      EXPECT_GT(o.arrivals, phone_fps * 2 - 2);
      EXPECT_EQ(o.moved_at_arrival, o.arrivals) << "every position applied when it arrived";
    }
  }
}

TEST_F(PhoneStream, AnotherPhonesPositionsMoveNothing) {
  FakePhone& other = connect_phone();
  connect_phone();
  const Outcome o = stream(other, 60);
  EXPECT_EQ(o.moved_at_arrival, 0);
  EXPECT_EQ(moves(), 0);
}

}  // namespace
}  // namespace tiltaim::test
