// The IIO reader on fake sysfs trees: finding the channels, scales and offsets, fresh values on
// every read, and the messages when something is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sensors/iio_motion_reader.h"
#include "sensors/scratch_tree.h"

namespace tiltaim {
namespace {

// Writes the three raw axes of `kind` with `values` into `device`.
void write_axes(const ScratchTree& tree, const std::string& device, const std::string& kind,
                const std::vector<std::string>& values) {
  // The order matches the indices of values, which must hold at least three entries.
  const char* axes[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    tree.write(device + "/in_" + kind + "_" + axes[i] + "_raw", values[i] + "\n");
}

// A device with both sensors, each with its raw axes and one scale for all three.
void write_gyro_and_accel(const ScratchTree& tree, const std::string& device,
                          const std::vector<std::string>& anglvel, const std::string& anglvel_scale,
                          const std::vector<std::string>& accel, const std::string& accel_scale) {
  // Both sensors go into the same directory; the in_anglvel and in_accel prefixes keep their files
  // apart.
  write_axes(tree, device, "anglvel", anglvel);
  tree.write(device + "/in_anglvel_scale", anglvel_scale);
  write_axes(tree, device, "accel", accel);
  tree.write(device + "/in_accel_scale", accel_scale);
}

// The first sample of a reader opened on `tree`; failing to open or to read fails the test.
void read_first(const ScratchTree& tree, MotionSample& sample) {
  // ASSERT macros need a function that returns void, so the sample leaves through a reference.
  // They also end only this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE
  // before they look at the sample.
  auto reader = IioMotionReader::open(tree.root());
  ASSERT_TRUE(reader) << reader.message();
  const auto read = (*reader)->read();
  ASSERT_TRUE(read) << read.message();
  sample = *read;
}

void expect_vec(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(IioMotionReaderTest, ReadsScaledValuesFromOneDevice) {
  // Raw counts times scale: 100 * 0.001065264 = 0.1065264 rad/s, and 16384 * 0.00059855 = 9.80664
  // m/s2. The values end in a newline, which parsing has to accept.
  ScratchTree tree;
  tree.write("iio:device0/name", "imu\n");
  write_gyro_and_accel(tree, "iio:device0", {"100", "-200", "0"}, "0.001065264\n",
                       {"0", "0", "16384"}, "0.000598550\n");
  auto reader = IioMotionReader::open(tree.root());
  ASSERT_TRUE(reader) << reader.message();
  const auto read = (*reader)->read();
  ASSERT_TRUE(read) << read.message();
  const MotionSample& sample = *read;
  expect_vec(sample.angular_velocity_rad_s, {0.1065264f, -0.2130528f, 0.0f});
  expect_vec(sample.acceleration_m_s2, {0.0f, 0.0f, 9.80664f});
  // Each sensor is listed with its own device directory, even when both share one. The text in the
  // name file is not used.
  EXPECT_EQ((*reader)->description(), "IIO iio:device0 (gyroscope), iio:device0 (accelerometer)");
}

TEST(IioMotionReaderTest, TheMountMatrixTakesChipAxesToPhoneAxes) {
  ScratchTree tree;
  // A chip turned a quarter about z: its x is the phone's y, its y the phone's -x.
  write_gyro_and_accel(tree, "iio:device0", {"1", "2", "3"}, "1", {"4", "5", "6"}, "1");
  // Rows give phone axes and columns chip axes, so (1, 2, 3) becomes (0*1 - 1*2, 1*1, 1*3) = (-2,
  // 1, 3).
  tree.write("iio:device0/in_anglvel_mount_matrix", "0, -1, 0; 1, 0, 0; 0, 0, 1\n");
  // The matrix for the whole device serves the accelerometer, which has none of its own: (4, 5, 6)
  // becomes (-4, -5, 6). The gyroscope's own matrix wins over it.
  tree.write("iio:device0/mount_matrix", "-1, 0, 0; 0, -1, 0; 0, 0, 1");
  MotionSample sample;
  ASSERT_NO_FATAL_FAILURE(read_first(tree, sample));
  expect_vec(sample.angular_velocity_rad_s, {-2.0f, 1.0f, 3.0f});
  expect_vec(sample.acceleration_m_s2, {-4.0f, -5.0f, 6.0f});

  // Five numbers instead of nine. Opening must fail rather than fall back to the device's matrix,
  // which is still there and valid; otherwise the axes would be silently wrong.
  tree.write("iio:device0/in_anglvel_mount_matrix", "0, -1, 0; 1, 0");
  const auto bad = IioMotionReader::open(tree.root());
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.message().find("mount matrix"), std::string::npos) << bad.message();
}

TEST(IioMotionReaderTest, PerAxisScaleAndOffsetWinOverTheSharedOnes) {
  ScratchTree tree;
  write_axes(tree, "iio:device3", "anglvel", {"10", "10", "10"});
  // The shared scale covers x and y, z has its own; the shared offset covers x and z, y has its
  // own. So x = (10 - 4) * 0.5 = 3, y = (10 + 1) * 0.5 = 5.5 and z = (10 - 4) * 2 = 12.
  tree.write("iio:device3/in_anglvel_scale", "0.5");
  tree.write("iio:device3/in_anglvel_z_scale", "2");
  tree.write("iio:device3/in_anglvel_offset", "-4");
  tree.write("iio:device3/in_anglvel_y_offset", "1");
  write_axes(tree, "iio:device3", "accel", {"1", "2", "3"});
  // A scale for each axis is enough without a shared one, and with no offset file the offset
  // counts as 0.
  tree.write("iio:device3/in_accel_x_scale", "1");
  tree.write("iio:device3/in_accel_y_scale", "1");
  tree.write("iio:device3/in_accel_z_scale", "1");
  MotionSample sample;
  ASSERT_NO_FATAL_FAILURE(read_first(tree, sample));
  // (raw + offset) * scale.
  expect_vec(sample.angular_velocity_rad_s, {3.0f, 5.5f, 12.0f});
  expect_vec(sample.acceleration_m_s2, {1.0f, 2.0f, 3.0f});
}

TEST(IioMotionReaderTest, GyroscopeAndAccelerometerMayBeSeparateDevicesInNumberOrder) {
  ScratchTree tree;
  tree.write("iio:device10/in_accel_x_raw", "7");  // incomplete: y and z missing
  write_axes(tree, "iio:device2", "accel", {"1", "0", "0"});
  tree.write("iio:device2/in_accel_scale", "9.8");
  // A second complete accelerometer. Sorted as text, device11 would come before device2; by
  // number, device2 is first. The two differ in which axis reads 1, so the sample shows which one
  // was taken.
  write_axes(tree, "iio:device11", "accel", {"0", "1", "0"});
  tree.write("iio:device11/in_accel_scale", "9.8");
  write_axes(tree, "iio:device9", "anglvel", {"0", "0", "1"});
  tree.write("iio:device9/in_anglvel_scale", "0.25");
  tree.write("trigger0/name", "not a device");
  auto reader = IioMotionReader::open(tree.root());
  ASSERT_TRUE(reader) << reader.message();
  EXPECT_EQ((*reader)->description(), "IIO iio:device9 (gyroscope), iio:device2 (accelerometer)");
  const auto read = (*reader)->read();
  ASSERT_TRUE(read) << read.message();
  // 1 * 9.8 on x is device2; device11 would put the 9.8 on y.
  expect_vec(read->acceleration_m_s2, {9.8f, 0.0f, 0.0f});
}

TEST(IioMotionReaderTest, EveryReadSeesTheCurrentValue) {
  ScratchTree tree;
  write_gyro_and_accel(tree, "iio:device0", {"0", "0", "0"}, "0.01", {"0", "0", "981"}, "0.01");
  auto reader = IioMotionReader::open(tree.root());
  ASSERT_TRUE(reader) << reader.message();
  // One reader serves all three reads, so values kept from open() would show up here. The lengths
  // change on purpose: a 7 after -12345 would expose digits left over from the longer text.
  for (int value : {5, -12345, 7}) {
    SCOPED_TRACE(value);
    tree.write("iio:device0/in_anglvel_z_raw", std::to_string(value) + "\n");
    const auto read = (*reader)->read();
    ASSERT_TRUE(read) << read.message();
    // The tolerance is wider than in expect_vec() because the values reach -123.45, where float
    // rounding alone comes close to 1e-5.
    EXPECT_NEAR(read->angular_velocity_rad_s.z, value * 0.01f, 1e-4f);
  }
}

TEST(IioMotionReaderTest, MissingPiecesAreNamed) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* message_part;
  };
  // The gyroscope is reported first: the empty tree lacks both sensors, yet its message names the
  // gyroscope. The two scale cases have no accelerometer either, but must name the scale file,
  // since raw axes without a usable scale are an error of their own and not a missing gyroscope.
  const std::vector<Case> cases = {
      {"empty tree", {}, "no IIO gyroscope under "},
      {"no accelerometer",
       {{"iio:device0/in_anglvel_x_raw", "0"},
        {"iio:device0/in_anglvel_y_raw", "0"},
        {"iio:device0/in_anglvel_z_raw", "0"},
        {"iio:device0/in_anglvel_scale", "1"}},
       "no IIO accelerometer under "},
      {"no scale",
       {{"iio:device0/in_anglvel_x_raw", "0"},
        {"iio:device0/in_anglvel_y_raw", "0"},
        {"iio:device0/in_anglvel_z_raw", "0"}},
       "iio:device0/in_anglvel_scale is missing or unreadable"},
      {"a scale that is not a number",
       {{"iio:device0/in_anglvel_x_raw", "0"},
        {"iio:device0/in_anglvel_y_raw", "0"},
        {"iio:device0/in_anglvel_z_raw", "0"},
        {"iio:device0/in_anglvel_scale", "fast"}},
       "in_anglvel_scale is missing or unreadable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree for each case, so files from an earlier one cannot fill the gap under test.
    ScratchTree tree;
    for (const auto& [path, text] : c.files) tree.write(path, text);
    const auto reader = IioMotionReader::open(tree.root());
    ASSERT_FALSE(reader);
    EXPECT_NE(reader.message().find(c.message_part), std::string::npos) << reader.message();
  }
}

TEST(IioMotionReaderTest, AValueThatIsNotANumberFailsTheRead) {
  ScratchTree tree;
  write_gyro_and_accel(tree, "iio:device0", {"0", "0", "0"}, "1", {"0", "0", "9"}, "1");
  auto reader = IioMotionReader::open(tree.root());
  ASSERT_TRUE(reader) << reader.message();
  // Changed only after open() has succeeded, so the failure belongs to read(). It has to come back
  // as an error naming the file, not as a zero that would pass for a real measurement.
  tree.write("iio:device0/in_accel_y_raw", "busy\n");
  const auto read = (*reader)->read();
  ASSERT_FALSE(read);
  EXPECT_NE(read.message().find("in_accel_y_raw does not hold a number"), std::string::npos)
      << read.message();
}

}  // namespace
}  // namespace tiltaim
