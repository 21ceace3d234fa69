// Choosing the orientation source from the --orientation text, and the service over it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/sensors/head_tracking_factory.h"
#include "platform/sensors/pointing_rotation.h"
#include "platform/sensors/replay_source.h"
#include "platform/sensors/source_head_tracking.h"
#include "sensors/scratch_tree.h"
#include "sensors/simulated_phone.h"

namespace tiltaim {
namespace {

// Checks how make_head_tracking() turns an option text into a service with a device list or into
// an error message, and how SourceHeadTracking behaves once built. The fixture points the IIO root
// into a scratch tree that holds no device until write_iio_device() runs, so calling that helper
// or leaving it out decides whether the IIO search finds a sensor. The clock reads now_s_ through
// the captured fixture pointer. A service starts on None, and load_device() has to come before
// poll() for its source to drive the centre eye.
class HeadTrackingFactoryTest : public ::testing::Test {
 protected:
  HeadTrackingFactoryTest() {
    config_.clock_s = [this] { return now_s_; };
    config_.iio_root = (tree_.root() / "iio").string();
  }
  void write_iio_device() {
    for (const char* kind : {"anglvel", "accel"}) {
      for (const char* axis : {"x", "y", "z"})
        tree_.write(std::string("iio/iio:device0/in_") + kind + "_" + axis + "_raw", "0");
      tree_.write(std::string("iio/iio:device0/in_") + kind + "_scale", "1");
    }
  }

  ScratchTree tree_;
  double now_s_ = 0.0;
  HeadTrackingConfig config_;
};

TEST_F(HeadTrackingFactoryTest, EachOptionGivesItsDeviceList) {
  // The motion case needs this tree: no reader is configured here, so the IIO device is its one
  // way to start.
  write_iio_device();
  const auto replay = tree_.write("r.txt", "0 0 0 0\n");
  struct Case {
    std::string option;
    std::vector<std::string> devices;
  };
  const std::vector<Case> cases = {
      {"none", {"None"}},
      {"emulated", {"None", "emulated"}},
      {"replay:" + replay.string(), {"None", "replay"}},
      {"motion", {"None", "motion"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    auto choice = make_head_tracking(c.option, config_);
    ASSERT_TRUE(choice) << choice.message();
    EXPECT_EQ((*choice)->supported_devices(), c.devices);
    // Making the service selects nothing. The source is offered in the list, but None stays loaded
    // until load_device() is called.
    EXPECT_EQ((*choice)->loaded_device(), "None");
  }
}

TEST_F(HeadTrackingFactoryTest, SourcesThatCannotStartAreErrorsThatSayWhatToDo) {
  // The fault sits on the second line, so the message expected below has to carry the path
  // followed by :2.
  const auto bad = tree_.write("bad.txt", "0 0 0 0\n1 x 0 0\n");
  struct Case {
    std::string option;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"tilt", {"--orientation tilt: unknown orientation source; give auto, motion, replay:FILE"}},
      {"replay:", {"--orientation replay:: give the file to play after replay: (replay:FILE)"}},
      {"replay:" + bad.string(), {bad.string() + ":2: \"x\" is not a finite number"}},
      {"replay:" + (tree_.root() / "gone.txt").string(),
       {"gone.txt: cannot read the replay file (No such file or directory)"}},
      {"motion",
       {"--orientation motion: no gyroscope and accelerometer found (", "SDL: no sensor here",
        "IIO: no IIO gyroscope under ", "use --orientation emulated or replay:FILE instead"}},
  };
  // This reader fails, and no IIO device is written in this test, so the motion case runs out of
  // choices. Its message must then give the reason from both searches, not just from the last one
  // tried.
  config_.motion_readers.emplace_back(
      "SDL", []() -> Result<std::unique_ptr<MotionReader>> { return Error{"no sensor here"}; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    auto choice = make_head_tracking(c.option, config_);
    EXPECT_FALSE(choice);
    // The parts are looked for one by one because the text between them, such as the scratch
    // tree's path, differs from run to run.
    for (const std::string& part : c.parts)
      EXPECT_NE(choice.message().find(part), std::string::npos) << choice.message();
  }
}

TEST_F(HeadTrackingFactoryTest, AutoTakesTheSensorsWhenPresentElseEmulatedWithOneLine) {
  config_.motion_readers.emplace_back(
      "SDL", []() -> Result<std::unique_ptr<MotionReader>> { return Error{"no sensor here"}; });
  {
    // The capture lives in its own block so that the warning from this first choice is not counted
    // by the second capture further down.
    LogCapture log;
    auto choice = make_head_tracking("auto", config_);
    ASSERT_TRUE(choice) << choice.message();
    EXPECT_EQ((*choice)->supported_devices(), (std::vector<std::string>{"None", "emulated"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("SDL: no sensor here"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("emulated"), std::string::npos);
  }
  // Same configuration, but now with a device in the tree: the second call has to search again and
  // prefer it to the emulated source, even though the SDL reader still fails.
  write_iio_device();
  LogCapture log;
  auto choice = make_head_tracking("auto", config_);
  ASSERT_TRUE(choice) << choice.message();
  EXPECT_EQ((*choice)->supported_devices(), (std::vector<std::string>{"None", "motion"}));
  EXPECT_EQ(log.count_containing(LogLevel::Warning, ""), 0);
}

TEST_F(HeadTrackingFactoryTest, MotionTriesTheConfiguredReadersFirst) {
  write_iio_device();  // would be taken if the configured reader failed
  // Declared before the service, so the phone outlives the reader that is built on it.
  SimulatedPhone phone;
  phone.attitude = Quat::angle_axis(30, {1, 0, 0});  // top edge raised; the IIO one lies flat
  config_.motion_readers.emplace_back("simulated", [&]() -> Result<std::unique_ptr<MotionReader>> {
    return std::unique_ptr<MotionReader>(std::make_unique<SimulatedReader>(phone));
  });
  auto choice = make_head_tracking("motion", config_);
  ASSERT_TRUE(choice) << choice.message();
  ASSERT_TRUE((*choice)->load_device("motion"));
  (*choice)->poll();
  // Local y is the phone's top edge, and y in the tracking frame is up. A flat phone would give 0
  // here, so 0.5 can only come from the raised one. One poll is enough because the fusion starts
  // from the tilt that gravity shows.
  const Vec3 pointing = rotate((*choice)->centre_eye_rotation(), {0, 1, 0});
  EXPECT_NEAR(pointing.y, 0.5f, 1e-5f);  // sin 30: the simulated phone
}

TEST(SourceHeadTrackingTest, LoadingChoosesWhatDrivesTheCentreEyeAndTheStereoFlag) {
  double now_s = 0;
  SourceHeadTracking tracking(std::make_unique<ReplaySource>(
      std::vector<ReplayKey>{{0.0, pointing_rotation(30, 10, 0)}}, [&] { return now_s; }));
  // The source already has a turned pose, but while None is loaded it must not reach the centre
  // eye.
  EXPECT_EQ(tracking.centre_eye_rotation(), Quat::identity());
  EXPECT_EQ(tracking.stereo_display(), StereoDisplay::Off);

  EXPECT_FALSE(tracking.load_device("motion"));  // not the configured source: nothing changes
  EXPECT_EQ(tracking.loaded_device(), "None");

  ASSERT_TRUE(tracking.load_device("replay"));
  EXPECT_EQ(tracking.loaded_device(), "replay");
  // Loading a real device switches stereo on by itself; set_stereo_display() can then turn it off
  // with the device still loaded.
  EXPECT_EQ(tracking.stereo_display(), StereoDisplay::On);
  // No poll() comes in between, so the pose has to be there as soon as the load returns.
  EXPECT_EQ(tracking.centre_eye_rotation(), pointing_rotation(30, 10, 0));
  tracking.set_stereo_display(StereoDisplay::Off);
  EXPECT_EQ(tracking.stereo_display(), StereoDisplay::Off);

  ASSERT_TRUE(tracking.load_device("None"));
  // Going back to None drops the source's pose instead of freezing the last one.
  EXPECT_EQ(tracking.centre_eye_rotation(), Quat::identity());
}

TEST(SourceHeadTrackingTest, WithoutASourceOnlyNoneLoads) {
  SourceHeadTracking tracking(nullptr);
  EXPECT_EQ(tracking.supported_devices(), std::vector<std::string>{"None"});
  EXPECT_FALSE(tracking.load_device("replay"));
  EXPECT_TRUE(tracking.load_device("None"));
  // With a null source, polling must do nothing and leave the identity rotation.
  tracking.poll();
  EXPECT_EQ(tracking.centre_eye_rotation(), Quat::identity());
}

}  // namespace
}  // namespace tiltaim
