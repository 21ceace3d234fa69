// The browser's orientation angles become the tracking frame's pose as the native sensors' do:
// the phone flat, screen up, top edge north points forward; stood up on its bottom edge it
// points up; turned left about the vertical it points left; and a page the browser turned a
// quarter to landscape takes the turn out again.
#include <gtest/gtest.h>

#include "core/head_tracking.h"
#include "platform/web/web_orientation_source.h"

namespace tiltaim {
namespace {

// Where the phone's top edge (the tracking frame's local y axis) points, in the tracking frame
// (x right, y up, z forward).
Vec3 pointing(double alpha, double beta, double gamma, double screen_angle = 0) {
  return rotate(tracking_from_sensor_attitude(
                    attitude_from_device_orientation(alpha, beta, gamma, screen_angle)),
                {0, 1, 0});
}

void expect_near(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(DeviceOrientation, AnglesPointTheTopEdgeAsTheNativeSensorsDo) {
  struct Case {
    double alpha, beta, gamma;
    Vec3 points;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 0, 1}},                 // flat, top edge north: forward
      {0, 90, 0, {0, 1, 0}},                // stood on its bottom edge: up
      {90, 0, 0, {-1, 0, 0}},               // alpha turns counter-clockwise seen from above: left
      {-90, 0, 0, {1, 0, 0}},               // and the other way: right
      {0, 0, 60, {0, 0, 1}},                // rolled about its own long axis: still forward
      {0, -30, 0, {0, -0.5f, 0.8660254f}},  // top edge tipped down 30 degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alpha << " " << c.beta << " " << c.gamma);
    expect_near(pointing(c.alpha, c.beta, c.gamma), c.points);
  }
}

TEST(DeviceOrientation, TheScreensTurnIsTakenOut) {
  // Turned a quarter anticlockwise on the table (the browser then shows landscape, screen angle
  // 90): the screen's top is the device's right edge, which now points north: forward.
  expect_near(pointing(90, 0, 0, 90), {0, 0, 1});
  expect_near(pointing(-90, 0, 0, 270), {0, 0, 1});
}

}  // namespace
}  // namespace tiltaim
