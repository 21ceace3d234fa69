// The pointer road end to end with the log injector: the phone replays a turn, calibrates, fires
// and stops its stream; the desktop's injection log shows the moves at the pixels the aim
// conversion and the screen mapping give, the five-frame smoothing, the click of 0.05 s, and the
// moves ending half a second after the last position; and a phone that never chose what its
// reload clicks reloading with the right button from its first connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "e2e/pointer_road_fixture.h"

namespace tiltaim::test {
namespace {

struct Injected {
  bool move = false;  // SetCursorPos, else mouse_event
  int a = 0, b = 0;   // x and y, or the flags
  friend bool operator==(const Injected&, const Injected&) = default;
};

std::vector<Injected> parse_injection_log(const std::string& text) {
  std::vector<Injected> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    Injected e;
    e.move = word == "SetCursorPos";
    if (e.move) {
      in >> e.a >> e.b;
    } else {
      int dx, dy, data, extra;
      in >> e.a >> dx >> dy >> data >> extra;
    }
    out.push_back(e);
  }
  return out;
}

// The moves with consecutive repeats folded.
std::vector<Injected> distinct_moves(const std::vector<Injected>& all) {
  std::vector<Injected> out;
  for (const Injected& e : all)
    if (e.move && (out.empty() || !(out.back() == e))) out.push_back(e);
  return out;
}

// Where `expected` appears as a run of consecutive distinct moves, each within one pixel.
size_t find_run(const std::vector<Injected>& moves, const std::vector<Injected>& expected) {
  for (size_t i = 0; i + expected.size() <= moves.size(); ++i) {
    bool all = true;
    for (size_t k = 0; k < expected.size() && all; ++k)
      all = std::abs(moves[i + k].a - expected[k].a) <= 1 &&
            std::abs(moves[i + k].b - expected[k].b) <= 1;
    if (all) return i;
  }
  return std::string::npos;
}

std::string describe(const std::vector<Injected>& moves) {
  std::string s;
  for (const Injected& m : moves) {
    char item[32];
    std::snprintf(item, sizeof item, "(%d,%d)", m.a, m.b);
    s += item;
  }
  return s;
}

class PointerRoadLog : public PointerRoad {
 protected:
  struct Line {
    std::string text;
    double seen_s;  // monotonic seconds when the test first saw it
  };
  // Reads the lines the desktop has appended since the last call, noting when they appeared.
  void watch(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(read_));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double now_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    size_t start = 0;
    for (size_t end; (end = chunk.find('\n', start)) != std::string::npos; start = end + 1)
      watched_.push_back({chunk.substr(start, end - start), now_s});
    read_ += start;
  }

  size_t read_ = 0;
  std::vector<Line> watched_;
};

TEST_F(PointerRoadLog, TheLogShowsTheMovesTheClickAndTheEndOfTheStream) {
  const auto injection_log = dir_ / "injected.txt";
  ASSERT_NO_FATAL_FAILURE(
      start_desktop({"--injector", "log:" + injection_log.string(), "--display", "1920x1080"}));
  // Flat until 2.0 s, then 5 degrees right, then 5 degrees up as well; from 3.2 s a slow turn
  // so that every frame's position differs from the one before.
  std::string replay = "0 0 0 0\n2.0 5 0 0\n2.5 5 5 0\n";
  for (int i = 0; i <= 100; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.3f 5 0\n", 3.2 + i * 0.01, 5.0 + i * 0.2);
    replay += line;
  }
  const int code = run_phone(
      replay, [&] { watch(injection_log); },
      "1.0 call GyroToMouseConvertor.DoCalibrate\n"
      "3.0 call ClientCursor.CmdFire\n"
      "3.5 call ClientCursor.SetGyroCalibrated 0\n"
      "4.6 quit\n");
  ASSERT_EQ(code, 0) << phone_output();
  const auto all = parse_injection_log(read_file(injection_log));
  const auto moves = distinct_moves(all);

  // Default screen 47.5 degrees: 5 degrees is 0.10526 of the screen, reached over five frames.
  const size_t turn = find_run(moves, {{true, 960, 540},
                                       {true, 1000, 540},
                                       {true, 1040, 540},
                                       {true, 1081, 540},
                                       {true, 1121, 540},
                                       {true, 1162, 540}});
  EXPECT_NE(turn, std::string::npos) << describe(moves);
  const size_t raise = find_run(moves, {{true, 1162, 540},
                                        {true, 1162, 517},
                                        {true, 1162, 494},
                                        {true, 1162, 471},
                                        {true, 1162, 449},
                                        {true, 1162, 426}});
  EXPECT_NE(raise, std::string::npos) << describe(moves);
  EXPECT_GT(raise, turn);

  // One left press and release, at the raised position, 0.05 s apart (give or take a frame):
  // the release comes in the desktop frame nearest to 0.05 s after the press.
  std::vector<size_t> clicks;
  for (size_t i = 0; i < all.size(); ++i)
    if (!all[i].move) clicks.push_back(i);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(all[clicks[0]].a, 2);
  EXPECT_EQ(all[clicks[1]].a, 4);
  EXPECT_EQ(all[clicks[0] - 1], (Injected{true, 1162, 426}));
  // The times below are when this test saw each line: "give or take a frame" is the widest gap
  // it saw between two frames' lines after the press, at least a 60th of a second, so a desktop
  // or a test that a busy machine kept waiting widens the bounds by what it was kept waiting
  // instead of failing. The same 0.05 s and 0.5 s are checked frame by frame on a test clock in
  // tests/link.
  double press_seen_s = 0, release_seen_s = 0;
  size_t press_line = 0;
  for (size_t i = 0; i < watched_.size(); ++i) {
    const Line& line = watched_[i];
    if (line.text.rfind("mouse_event 2 ", 0) == 0) press_seen_s = line.seen_s, press_line = i;
    if (line.text.rfind("mouse_event 4 ", 0) == 0) release_seen_s = line.seen_s;
  }
  double frame_s = 1.0 / 60.0;
  for (size_t i = press_line + 1; i < watched_.size(); ++i)
    frame_s = std::max(frame_s, watched_[i].seen_s - watched_[i - 1].seen_s);
  const double late_s = frame_s - 1.0 / 60.0;  // beyond a frame at 60 per second
  std::printf("release %.3f s after the press; a frame took up to %.3f s\n",
              release_seen_s - press_seen_s, frame_s);
  EXPECT_GE(release_seen_s - press_seen_s, 0.035 - late_s);
  EXPECT_LE(release_seen_s - press_seen_s, 0.07 + late_s);

  // The stream stopped with the phone still connected: the last position is repeated on every
  // frame for 0.5 s of real time after it arrived, then the cursor is left alone.
  ASSERT_FALSE(watched_.empty());
  const std::string last = watched_.back().text;
  ASSERT_EQ(last.rfind("SetCursorPos", 0), 0u) << last;
  size_t first_of_last = watched_.size() - 1;
  while (first_of_last > 0 && watched_[first_of_last - 1].text == last) --first_of_last;
  const double window_s = watched_.back().seen_s - watched_[first_of_last].seen_s;
  std::printf("moves went on %.3f s after the last position arrived\n", window_s);
  EXPECT_GT(window_s, 0.42 - late_s) << "moves ended too soon after the last position";
  EXPECT_LT(window_s, 0.56 + late_s) << "moves went on after the window";
  EXPECT_GT(all.back().a, 1162) << "the slow turn moved the cursor until the stream stopped";
}

TEST_F(PointerRoadLog, AFreshPhonesReloadClicksTheRightButtonAndKeepsThatChoice) {
  constexpr size_t npos = std::string::npos;
  const auto injection_log = dir_ / "injected.txt";
  ASSERT_NO_FATAL_FAILURE(
      start_desktop({"--injector", "log:" + injection_log.string(), "--display", "1920x1080"}));
  // A reload is the off-screen trigger's command; the script sends it as the trigger would.
  const int code = run_phone(
      "0 0 0 0\n",
      [&] { seen_all_ = seen_all_ || read_file(injection_log).find("mouse_event 16 ") != npos; },
      "1.0 call GyroToMouseConvertor.DoCalibrate\n"
      "1.5 call ClientCursor.CmdReload\n"
      "20 quit\n");
  ASSERT_EQ(code, 0) << phone_output();
  std::vector<int> buttons;
  for (const Injected& e : parse_injection_log(read_file(injection_log)))
    if (!e.move) buttons.push_back(e.a);
  EXPECT_EQ(buttons, (std::vector<int>{8, 16})) << "right down, right up";
  EXPECT_NE(read_file(dir_ / "phone.prefs").find("int \"ReloadClick\" 1"), std::string::npos)
      << read_file(dir_ / "phone.prefs");
}

}  // namespace
}  // namespace tiltaim::test
