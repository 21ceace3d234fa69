#include "platform/sdl/sdl_motion_reader.h"

#include <SDL.h>

namespace tiltaim {
namespace {

// The first sensor of that type SDL lists, opened; nullptr when there is none.
SDL_Sensor* open_first(SDL_SensorType type) {
  const int count = SDL_NumSensors();
  for (int i = 0; i < count; ++i)
    if (SDL_SensorGetDeviceType(i) == type) return SDL_SensorOpen(i);
  return nullptr;
}

}  // namespace

Result<std::unique_ptr<SdlMotionReader>> SdlMotionReader::open() {
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0)
    return Error{std::string("SDL's sensor subsystem does not start: ") + SDL_GetError()};
  std::unique_ptr<SdlMotionReader> reader(new SdlMotionReader());
  reader->gyro_ = open_first(SDL_SENSOR_GYRO);
  reader->accel_ = open_first(SDL_SENSOR_ACCEL);
  if (!reader->gyro_ || !reader->accel_) {
    // The reader's destructor closes what was opened and stops the subsystem.
    return Error{std::string("SDL lists no ") +
                 (!reader->gyro_ && !reader->accel_ ? "gyroscope and no accelerometer"
                  : !reader->gyro_                  ? "gyroscope"
                                                    : "accelerometer") +
                 " on this device"};
  }
  return reader;
}

SdlMotionReader::~SdlMotionReader() {
  if (gyro_) SDL_SensorClose(gyro_);
  if (accel_) SDL_SensorClose(accel_);
  SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

Result<MotionSample> SdlMotionReader::read() {
  // Without an event loop pumping SDL, the sensors only refresh when asked to.
  SDL_SensorUpdate();
  float gyro[3] = {};
  float accel[3] = {};
  if (SDL_SensorGetData(gyro_, gyro, 3) != 0 || SDL_SensorGetData(accel_, accel, 3) != 0)
    return Error{std::string("SDL cannot read the motion sensors: ") + SDL_GetError()};
  return MotionSample{{gyro[0], gyro[1], gyro[2]}, {accel[0], accel[1], accel[2]}};
}

}  // namespace tiltaim
