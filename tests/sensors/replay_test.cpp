// The replay format and its playback: the orientation of the last line at or before the time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sensors/pointing_rotation.h"
#include "platform/sensors/replay_file.h"
#include "platform/sensors/replay_source.h"
#include "sensors/scratch_tree.h"

namespace tiltaim {
namespace {

// q and -q are the same rotation, hence the absolute value of the dot product. Both arguments must
// have unit length for 1 to mean equal. The tolerance applies to the cosine of half the angle
// between them, so 1e-6 allows about 0.16 degrees.
void expect_same_rotation(Quat a, Quat b) {
  EXPECT_NEAR(std::abs(dot(a, b)), 1.0f, 1e-6f) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

TEST(ReplayFileTest, ReadsAnglesQuaternionsCommentsAndBlankLines) {
  const auto parse = parse_replay(
      "# start flat\n"
      "0 0 0 0\n"
      "\n"
      "  0.5\t10 -5 30   # turned\n"
      "1.25 q 0 0 0 2\r\n"
      "2 q 0.5 0.5 0.5 0.5",
      "R");
  ASSERT_TRUE(parse) << parse.message();
  const std::vector<ReplayKey>& keys = *parse;
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1].time_s, 0.5);
  expect_same_rotation(keys[0].orientation, pointing_rotation(0, 0, 0));
  expect_same_rotation(keys[1].orientation, pointing_rotation(10, -5, 30));
  expect_same_rotation(keys[2].orientation, Quat::identity());  // normalised
  expect_same_rotation(keys[3].orientation, {0.5f, 0.5f, 0.5f, 0.5f});
}

TEST(ReplayFileTest, ABadLineNamesTheFileAndTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"0 0 0 0\nsoon 1 2 3\n", "R:2: the time \"soon\" is not a finite number of seconds"},
      {"0 1 2\n", "R:1: expected SECONDS yaw pitch roll (degrees) or SECONDS q x y z w"},
      {"0 1 2 3 4\n", "R:1: expected SECONDS yaw pitch roll (degrees) or SECONDS q x y z w"},
      {"0 q 0 0 1\n", "R:1: expected SECONDS q x y z w (four numbers after q)"},
      {"# c\n\n0 10 nan 0\n", "R:3: \"nan\" is not a finite number"},
      {"0 10 1e99 0\n", "R:1: \"1e99\" is not a finite number"},
      {"0 q 0 0 0 0\n", "R:1: the quaternion is zero; give a rotation such as 0 0 0 1"},
      {"1 0 0 0\n0.5 0 0 0\n", "R:2: the time goes back (lines must be in time order)"},
      {"0 1,5 0 0\n", "R:1: \"1,5\" is not a finite number"},
      {"", "R: no orientation lines (write SECONDS yaw pitch roll or SECONDS q x y z w)"},
      {"# only a comment\n", "R: no orientation lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parse = parse_replay(c.text, "R");
    ASSERT_FALSE(parse);
    EXPECT_EQ(parse.message().rfind(c.error, 0), 0u) << parse.message();
  }
}

TEST(ReplayFileTest, AMissingFileOrAFolderIsNamed) {
  ScratchTree tree;
  const std::string path = (tree.root() / "absent.txt").string();
  const auto missing = load_replay_file(path);
  EXPECT_EQ(missing.message(), path + ": cannot read the replay file (No such file or directory)");
  const std::string folder = tree.root().string();
  EXPECT_EQ(load_replay_file(folder).message(),
            folder + ": is a directory; give the replay file itself (--orientation replay:FILE)");
}

TEST(ReplaySourceTest, PlaysTheLastLineAtOrBeforeTheClock) {
  ScratchTree tree;
  const auto path = tree.write("r.txt", "1 10 0 0\n2 20 0 0\n2 30 0 0\n3.5 40 0 0\n");
  auto parse = load_replay_file(path.string());
  ASSERT_TRUE(parse) << parse.message();
  double now_s = 0;
  ReplaySource source(std::move(*parse), [&] { return now_s; });
  EXPECT_EQ(source.device_name(), "replay");
  const std::vector<std::pair<double, float>> cases = {
      {0.0, 10},                                        // before the first line: the first line
      {0.999, 10},  {1.0, 10}, {1.5, 10},   {2.0, 30},  // two lines at one time: the later one
      {3.4999, 30}, {3.5, 40}, {100.0, 40},
  };
  for (auto [t, yaw] : cases) {
    SCOPED_TRACE(t);
    now_s = t;
    expect_same_rotation(source.orientation(), pointing_rotation(yaw, 0, 0));
  }
}

TEST(PointingRotationTest, AnglesTurnTheTopEdgeAsNamed) {
  struct Case {
    const char* name;
    float yaw, pitch, roll;
    Vec3 pointing;   // local y
    Vec3 screen_up;  // local -z, the screen's outward normal
  };
  const float s = std::sin(30 * 0.017453292f), c = std::cos(30 * 0.017453292f);
  // Two directions are needed per case, because a roll leaves the pointing axis where it was and
  // shows only in the screen's normal. With pitch 30 the top edge rises to (0, 0.5, 0.866) while
  // the normal tips back to (0, 0.866, -0.5), still at right angles to it.
  const std::vector<Case> cases = {
      {"flat, forward", 0, 0, 0, {0, 0, 1}, {0, 1, 0}},
      {"yaw turns right", 30, 0, 0, {s, 0, c}, {0, 1, 0}},
      {"pitch raises", 0, 30, 0, {0, s, c}, {0, c, -s}},
      {"roll turns about the pointing direction", 0, 0, 90, {0, 0, 1}, {-1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Quat q = pointing_rotation(k.yaw, k.pitch, k.roll);
    EXPECT_NEAR(length(rotate(q, {0, 1, 0}) - k.pointing), 0.0f, 1e-5f);
    EXPECT_NEAR(length(rotate(q, {0, 0, -1}) - k.screen_up), 0.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace tiltaim
