// Scripts: every action doing what it says, clear errors naming the line, the timed form, and
// waits that hold the lines after them until an event (or fail the run when it never comes).
#include <gtest/gtest.h>

#include "app/script.h"
#include "connection/network_player_manager.h"
#include "core/input.h"
#include "core/log.h"
#include "core/operations.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/window.h"
#include "platform/prefs/memory_preferences.h"
#include "support/process.h"

namespace tiltaim {
namespace {

// Parses small timed scripts and plays them against a runtime. parse_script turns text into
// actions sorted by time or reports the first bad line, and ScriptRunner carries out those that
// are due when a frame begins. This component stands at the receiving end of call actions and
// records each argument, so a test can see what ran and in which order. The operations it answers
// to must be registered before a script naming them is parsed.
struct Target : Component {
  TILTAIM_COMPONENT(Target)
  std::vector<std::string> calls;
};

// Notes the application's pause notifications.
struct PauseWatcher : Component {
  TILTAIM_COMPONENT(PauseWatcher)
  std::vector<bool> pauses;

 protected:
  void on_application_pause(bool paused) override { pauses.push_back(paused); }
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Operations::instance().add_with_arg<Target>("Poke",
                                                [](Target& t, const OperationArg& a) -> VoidResult {
                                                  t.calls.push_back(a.value_or("-"));
                                                  return {};
                                                });
    GameObject& kept = runtime_.create_object("t");
    runtime_.dont_destroy_on_load(kept);  // the waits for a scene load scenes
    target_ = &kept.add_component<Target>();
  }
  static Platform services(Input& input, Preferences& prefs) {
    Platform p;
    p.input = &input;
    p.prefs = &prefs;
    return p;
  }

  // Installs the script as the application does: its actions run before input begins a frame.
  void run_script(const std::string& text) {
    auto parsed = parse_script(text, "s.txt");
    ASSERT_TRUE(parsed) << parsed.message();
    runner_ = std::make_unique<ScriptRunner>(std::move(*parsed));
    runtime_.add_pre_frame_hook([this] {
      runner_->run_due(runtime_);
      input_.begin_frame();
    });
  }
  // Runs frames of 0.1 s until the script finishes or `max_frames` have run; the frames run.
  int frames_until_finished(int max_frames) {
    int n = 0;
    while (n < max_frames && !runner_->finished()) {
      runtime_.step(0.1f);
      ++n;
    }
    return n;
  }

  Runtime runtime_;
  Input input_;
  MemoryPreferences prefs_;
  ScopedPlatform scoped_{services(input_, prefs_)};
  Target* target_ = nullptr;
  std::unique_ptr<ScriptRunner> runner_;
};

TEST_F(ScriptTest, EveryActionDoesWhatItSays) {
  auto& watcher = runtime_.create_object("w").add_component<PauseWatcher>();
  run_script(
      "# comment\n"
      "0 call Target.Poke 7\n"
      "0 key Escape\n"
      "\n"
      "0 touch down 10 20\n"
      "0 button Fire\n"
      "0 pref screenSize float 0.25\n"
      "0 pref Name text hello  world\n"
      "0 pref ReloadClick int 2\n"
      "0 pause\n"
      "0 resume\n"
      "0.2 touch move 11 21\n"
      "0.3 touch up\n"
      "0.4 quit\n");
  runtime_.step(0.1f);  // the first frame's time is 0.1 s
  EXPECT_EQ(target_->calls, std::vector<std::string>{"7"});
  EXPECT_TRUE(input_.key_down(Key::Escape));
  EXPECT_TRUE(input_.button_down("Fire"));
  ASSERT_EQ(input_.touch_count(), 1);
  EXPECT_EQ(input_.first_touch()->position_px, (Vec2{10, 20}));
  EXPECT_FLOAT_EQ(prefs_.get_float("screenSize", 0.0f), 0.25f);
  EXPECT_EQ(prefs_.get_string("Name", ""), "hello  world");
  EXPECT_EQ(prefs_.get_int("ReloadClick", 0), 2);
  EXPECT_EQ(watcher.pauses, (std::vector<bool>{true, false}));
  runtime_.step(0.1f);
  EXPECT_EQ(input_.first_touch()->position_px, (Vec2{11, 21}));
  runtime_.step(0.1f);
  ASSERT_EQ(input_.touch_count(), 1);
  EXPECT_EQ(input_.first_touch()->phase, TouchPhase::Ended);
  EXPECT_FALSE(runtime_.quit_requested());
  runtime_.step(0.1f);
  EXPECT_TRUE(runtime_.quit_requested());
  EXPECT_EQ(runtime_.exit_code(), 0);
}

TEST_F(ScriptTest, ABadLineIsNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"x call Target.Poke", "expected a time in seconds or an action first"},
      {"1", "missing action"},
      {"1 jump", "unknown action 'jump'"},
      {"1 call Nobody.Nothing", "no operation named Nobody.Nothing"},
      {"1 key PageUp", "unknown key 'PageUp'"},
      {"1 touch down 1", "touch down takes X Y"},
      {"1 pref k int 1.5", "integer"},
      {"1 pref k bool 1", "int, float or text"},
      {"1 quit now", "quit takes no arguments"},
      {"-1 quit", "expected a time"},
      {"wait scene Game", "wait TIMEOUT (seconds) needs a number, got 'scene'"},
      {"wait 5", "wait takes TIMEOUT WHAT"},
      {"wait 5 weather sunny", "wait takes scene NAME, log TEXT, guide STATE or players N"},
      {"wait 5 scene", "wait scene takes one value"},
      {"wait 5 log", "wait log takes the text"},
      {"wait 5 guide Lost", "unknown guide state 'Lost'; give one of NoNetwork, "},
      {"wait 5 players two", "wait players needs a number of players, got 'two'"},
  };
  for (auto [text, expected] : cases) {
    const auto r = parse_script(std::string("# first\n") + text + "\n", "s.txt");
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.message().find(expected), std::string::npos) << text << " -> " << r.message();
    EXPECT_NE(r.message().find("s.txt:2:"), std::string::npos) << r.message();
  }
}

TEST_F(ScriptTest, TimedLinesRunInTimeOrderOnceTheirTimeHasCome) {
  run_script(
      "1.0 call Target.Poke b\n0.5 call Target.Poke a\ncall Target.Poke c\n1.0 key Escape\n");
  runtime_.run_frames(4, 0.1f);
  EXPECT_TRUE(target_->calls.empty());
  runtime_.step(0.1f);
  EXPECT_EQ(target_->calls, (std::vector<std::string>{"a", "c"}))
      << "a line without a time runs right after the line above it";
  runtime_.run_frames(5, 0.1f);
  EXPECT_EQ(target_->calls, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_TRUE(input_.key_down(Key::Escape));
  runtime_.step(0.1f);
  EXPECT_FALSE(input_.key_down(Key::Escape)) << "a key goes down for one frame";
  EXPECT_TRUE(runner_->finished());
}

// Notes, for each picture taken, the frame it was taken in and the pokes made before it.
class PictureWindow final : public Window {
 public:
  explicit PictureWindow(const Runtime& runtime, const Target& target)
      : runtime_(runtime), target_(target) {}
  Resolution size_px() const override { return {1280, 720}; }
  float dpi_scale() const override { return 1.0f; }
  bool full_screen() const override { return false; }
  void set_full_screen(FullScreen) override {}
  bool close_requested() const override { return false; }
  bool has_focus() const override { return true; }
  void set_title(std::string_view) override {}
  VoidResult save_screenshot(const std::string&) override {
    pictures.push_back({runtime_.time().frame_count, target_.calls.size()});
    return {};
  }
  std::vector<std::pair<std::int64_t, size_t>> pictures;  // frame, pokes before it

 private:
  const Runtime& runtime_;
  const Target& target_;
};

TEST_F(ScriptTest, AScreenshotIsTakenInAFrameAfterTheLinesAboveItEvenWhenAFrameIsLate) {
  PictureWindow window(runtime_, *target_);
  Platform with_window = services(input_, prefs_);
  with_window.window = &window;
  ScopedPlatform scoped(with_window);
  // The second frame comes 1 s late: every line is due in it.
  run_script("0.2 call Target.Poke a\n0.5 screenshot one.png\n0.5 screenshot two.png\n");
  runtime_.step(0.1f);
  runtime_.step(1.0f);
  EXPECT_EQ(target_->calls, std::vector<std::string>{"a"});
  EXPECT_TRUE(window.pictures.empty()) << "the frame that ran the call has not been drawn yet";
  runtime_.run_frames(3, 0.1f);
  using Picture = std::pair<std::int64_t, size_t>;
  EXPECT_EQ(window.pictures, (std::vector<Picture>{{3, 1}, {4, 1}}))
      << "each picture in a frame of its own, after the frame of the call";
  EXPECT_TRUE(runner_->finished());
}

TEST_F(ScriptTest, AWaitHoldsTheLinesAfterItAndTheirTimesCountFromWhenItHeld) {
  runtime_.register_scene("Lobby", [](Runtime&) {});
  runtime_.register_scene("Game", [](Runtime&) {});
  runtime_.load_scene_now("Lobby");
  run_script(
      "call Target.Poke before\n"
      "wait 10 scene Game\n"
      "call Target.Poke now\n"
      "0.3 call Target.Poke later\n"
      "0.3 quit\n");
  runtime_.run_frames(20, 0.1f);
  EXPECT_EQ(target_->calls, std::vector<std::string>{"before"});
  runtime_.load_scene_now("Game");
  runtime_.step(0.1f);
  EXPECT_EQ(target_->calls, (std::vector<std::string>{"before", "now"}));
  runtime_.run_frames(2, 0.1f);
  EXPECT_EQ(target_->calls.size(), 2u);
  runtime_.step(0.1f);
  EXPECT_EQ(target_->calls, (std::vector<std::string>{"before", "now", "later"}));
  EXPECT_TRUE(runtime_.quit_requested());
  EXPECT_EQ(runtime_.exit_code(), 0);
}

TEST_F(ScriptTest, AWaitThatRunsOutFailsTheRunSayingWhatItFound) {
  runtime_.register_scene("Lobby", [](Runtime&) {});
  runtime_.load_scene_now("Lobby");
  LogCapture log;
  run_script("wait 0.5 scene Game\ncall Target.Poke never\n");
  EXPECT_EQ(frames_until_finished(100), 6) << "0.5 s after the wait began";
  EXPECT_TRUE(runtime_.quit_requested());
  EXPECT_EQ(runtime_.exit_code(), kScriptFailedExitCode);
  EXPECT_TRUE(target_->calls.empty());
  EXPECT_EQ(log.count(LogLevel::Error,
                      "script line 1 (wait 0.5 scene Game): waited 0.5 s for scene \"Game\"; the "
                      "active scene is \"Lobby\""),
            1);
}

TEST_F(ScriptTest, EachLogWaitTakesALineAfterTheOneThePreviousWaitTook) {
  run_script(
      "wait 5 log server started\n"
      "call Target.Poke first\n"
      "wait 5 log server started\n"
      "call Target.Poke second\n");
  log_info("server started on port 1");  // before the first frame: the first wait takes it
  runtime_.step(0.1f);
  EXPECT_EQ(target_->calls, std::vector<std::string>{"first"});
  runtime_.run_frames(3, 0.1f);
  EXPECT_EQ(target_->calls.size(), 1u) << "the line the first wait took does not count again";
  log_info("unrelated");
  log_info("server started on port 2");
  runtime_.step(0.1f);
  EXPECT_EQ(target_->calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(runner_->finished());
}

TEST_F(ScriptTest, APlayerCountWaitHoldsOnceTheRegistryHasThatMany) {
  run_script("wait 5 players 1\ncall Target.Poke joined\nwait 5 players 0\nquit\n");
  runtime_.run_frames(3, 0.1f);
  EXPECT_TRUE(target_->calls.empty());
  GameObject& player = runtime_.create_object("player");
  NetworkPlayerManager::AddPlayer(player);
  runtime_.step(0.1f);
  EXPECT_EQ(target_->calls, std::vector<std::string>{"joined"});
  NetworkPlayerManager::RemovePlayer(player);
  runtime_.step(0.1f);
  EXPECT_TRUE(runtime_.quit_requested());
}

TEST(ScriptFile, ADirectoryOrAMissingFileIsAClearError) {
  test::TempDir dir;
  const auto folder = load_script(dir.path().string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.message(),
            dir.path().string() + ": is a directory; give the script file itself (--script FILE)");
  const auto missing = load_script((dir / "none.txt").string());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.message().find("cannot read the script file (No such file or directory)"),
            std::string::npos)
      << missing.message();
}

}  // namespace
}  // namespace tiltaim
