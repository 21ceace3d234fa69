#pragma once
// Motion readings from Linux Industrial I/O devices in sysfs (Linux phones and tablets):
//   <root>/iio:deviceN/in_anglvel_{x,y,z}_raw with in_anglvel_scale (rad/s per unit)
//   <root>/iio:deviceN/in_accel_{x,y,z}_raw   with in_accel_scale   (m/s² per unit)
// each value being (raw + offset) * scale; a per-axis in_<kind>_<axis>_scale or _offset wins over
// the shared one, and a missing offset is 0. The gyroscope and the accelerometer may sit on two
// devices; the lowest-numbered device that has all three axes of a kind is used.
// Supports: polled raw reads (one pread per axis). Does not: the buffered (triggered) interface,
// sample timestamps, mount matrices (the chip's axes are taken as the device's axes), compasses.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sensors/motion_reader.h"

namespace tiltaim {

inline constexpr const char* kIioDevicesRoot = "/sys/bus/iio/devices";

class IioMotionReader final : public MotionReader {
 public:
  // Finds and opens the channels under `root`. The error names what is missing.
  static Result<std::unique_ptr<IioMotionReader>> open(const std::filesystem::path& root);
  ~IioMotionReader() override;
  IioMotionReader(const IioMotionReader&) = delete;
  IioMotionReader& operator=(const IioMotionReader&) = delete;

  std::string description() const override;
  Result<MotionSample> read() override;

 private:
  struct Channel {
    std::filesystem::path raw_path;
    int fd = -1;
    double offset = 0.0;
    double scale = 1.0;
  };
  struct Triad {
    std::string device;  // "iio:device0"
    Channel axis[3];
    // How the chip sits in the phone: phone vector = mount * chip vector (rows as the driver
    // gives them). Identity when the driver gives none.
    double mount[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  };
  IioMotionReader() = default;
  static VoidResult find_triad(const std::filesystem::path& root, const char* kind, Triad& triad);
  static Result<Vec3> read_triad(Triad& triad);

  Triad gyro_;
  Triad accel_;
};

}  // namespace tiltaim
