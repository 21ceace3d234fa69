// SDL's sensor reader: on a machine without motion sensors (every desktop and CI machine) it
// says what is missing and leaves SDL as it found it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/sdl/sdl_motion_reader.h"

namespace tiltaim {
namespace {

TEST(SdlMotionReaderTest, WithoutSensorsOpeningSaysWhichAreMissing) {
  auto reader = SdlMotionReader::open();
  if (reader) GTEST_SKIP() << "this machine has SDL motion sensors";
  EXPECT_NE(reader.message().find("SDL lists no gyroscope"), std::string::npos) << reader.message();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_SENSOR), 0u);
  // A second attempt behaves the same (the subsystem was shut down cleanly).
  auto again = SdlMotionReader::open();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.message(), reader.message());
}

}  // namespace
}  // namespace tiltaim
