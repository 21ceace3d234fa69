// SDL's sensor reader: on a machine without motion sensors (every desktop and CI machine) it
// says what is missing and leaves SDL as it found it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/sdl/sdl_motion_reader.h"

namespace tiltaim {
namespace {

TEST(SdlMotionReaderTest, WithoutSensorsOpeningSaysWhichAreMissing) {
  std::string error;
  auto reader = SdlMotionReader::open(error);
  if (reader) GTEST_SKIP() << "this machine has SDL motion sensors";
  EXPECT_NE(error.find("SDL lists no gyroscope"), std::string::npos) << error;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_SENSOR), 0u);
  // A second attempt behaves the same (the subsystem was shut down cleanly).
  std::string again;
  EXPECT_FALSE(SdlMotionReader::open(again));
  EXPECT_EQ(again, error);
}

}  // namespace
}  // namespace tiltaim
