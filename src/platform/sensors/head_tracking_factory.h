#pragma once
// Chooses the phone's orientation source from its `--orientation` option:
//   auto          motion when the device has the sensors, otherwise emulated (with one warning)
//   motion        the gyroscope and accelerometer, fused: the first configured reader that opens
//                 (main puts SDL's sensors first), then Linux IIO sysfs
//   replay:FILE   orientations read from FILE (replay_file.h), played on the clock
//   emulated      arrow keys and mouse drags (emulated_source.h)
//   none          only "None": the orientation stays the identity
// A source that was asked for by name and cannot start (no sensor, a bad replay file) is an error:
// the caller prints it and exits with code 2.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/head_tracking.h"
#include "platform/sensors/emulated_source.h"
#include "platform/sensors/iio_motion_reader.h"
#include "platform/sensors/motion_reader.h"
#include "platform/sensors/motion_source.h"
#include "platform/sensors/orientation_source.h"

namespace tiltaim {

// Opens one kind of motion reader, or says why it cannot.
using MotionReaderOpener = std::function<Result<std::unique_ptr<MotionReader>>()>;

struct HeadTrackingConfig {
  // Unscaled seconds since start. Default (empty): runtime_unscaled_time_s.
  ClockFn clock_s;
  // Motion readers tried in order before IIO, each with the name used in messages. Default none.
  std::vector<std::pair<std::string, MotionReaderOpener>> motion_readers;
  // Where the IIO devices are. Default /sys/bus/iio/devices; empty skips IIO.
  std::string iio_root = kIioDevicesRoot;
  MotionSourceConfig motion;
  EmulatedSourceConfig emulated;
};

inline constexpr std::string_view kAutoOrientation = "auto";

// The service (never nullptr), or one line naming the option, for exit code 2.
Result<std::unique_ptr<HeadTracking>> make_head_tracking(std::string_view option,
                                                         const HeadTrackingConfig& config = {});

}  // namespace tiltaim
