#pragma once
// Motion readings through SDL's sensor API (Android and iOS phones, some game controllers' hosts).
// Supports: the first accelerometer and the first gyroscope SDL lists; SDL's axes already are the
// device frame of platform/sensors/motion_reader.h. Does not: compasses, sample timestamps,
// sensors plugged in after opening, platforms where SDL has no sensor driver (desktop Linux has
// none: use IIO there).

#include <memory>
#include <string>

#include "platform/sensors/motion_reader.h"

struct _SDL_Sensor;

namespace tiltaim {

class SdlMotionReader final : public MotionReader {
 public:
  // Starts SDL's sensor subsystem and opens both sensors. On failure (a line saying what is
  // missing) the subsystem is shut down again.
  static Result<std::unique_ptr<SdlMotionReader>> open();
  ~SdlMotionReader() override;
  SdlMotionReader(const SdlMotionReader&) = delete;
  SdlMotionReader& operator=(const SdlMotionReader&) = delete;

  std::string description() const override { return "SDL sensors"; }
  Result<MotionSample> read() override;

 private:
  SdlMotionReader() = default;

  _SDL_Sensor* gyro_ = nullptr;
  _SDL_Sensor* accel_ = nullptr;
};

}  // namespace tiltaim
