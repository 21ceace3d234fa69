#include "platform/sensors/head_tracking_factory.h"

#include "core/log.h"
#include "platform/sensors/replay_file.h"
#include "platform/sensors/replay_source.h"
#include "platform/sensors/source_head_tracking.h"

namespace tiltaim {
namespace {

constexpr std::string_view kReplayPrefix = "replay:";

HeadTrackingChoice chosen(std::unique_ptr<OrientationSource> source) {
  return {std::make_unique<SourceHeadTracking>(std::move(source)), {}};
}

HeadTrackingChoice failed(std::string_view option, const std::string& why) {
  return {nullptr, "--orientation " + std::string(option) + ": " + why};
}

std::unique_ptr<MotionReader> open_motion_reader(const HeadTrackingConfig& config,
                                                 std::string& problems) {
  const auto note = [&](const std::string& name, const std::string& why) {
    if (!problems.empty()) problems += "; ";
    problems += name + ": " + why;
  };
  for (const auto& [name, open] : config.motion_readers) {
    std::string error;
    if (auto reader = open(error)) return reader;
    note(name, error);
  }
#ifdef __linux__
  if (!config.iio_root.empty()) {
    std::string error;
    if (auto reader = IioMotionReader::open(config.iio_root, error)) return reader;
    note("IIO", error);
  }
#endif
  if (problems.empty()) problems = "no motion reader on this system";
  return nullptr;
}

}  // namespace

HeadTrackingChoice make_head_tracking(std::string_view option, const HeadTrackingConfig& config) {
  const ClockFn clock_s = config.clock_s ? config.clock_s : ClockFn(runtime_unscaled_time_s);
  if (option.substr(0, kReplayPrefix.size()) == kReplayPrefix) {
    const std::string path(option.substr(kReplayPrefix.size()));
    if (path.empty()) return failed(option, "give the file to play after replay: (replay:FILE)");
    ReplayParse replay = load_replay_file(path);
    if (!replay.error.empty()) return failed(option, replay.error);
    return chosen(std::make_unique<ReplaySource>(std::move(replay.keys), clock_s));
  }
  const auto emulated = [&] {
    return chosen(std::make_unique<EmulatedSource>(clock_s, config.emulated));
  };
  if (option == "motion" || option == kAutoOrientation) {
    std::string problems;
    auto reader = open_motion_reader(config, problems);
    if (!reader && option == kAutoOrientation) {
      // A phone without sensors (a laptop, a test machine) still runs; the one line says why
      // the pointer follows the keys.
      log_warning("no gyroscope and accelerometer found (" + problems +
                  "); the orientation follows the arrow keys (emulated)");
      return emulated();
    }
    if (!reader)
      return failed(option, "no gyroscope and accelerometer found (" + problems +
                                "); use --orientation emulated or replay:FILE instead");
    log_info("orientation from " + reader->description());
    return chosen(std::make_unique<MotionSource>(std::move(reader), clock_s, config.motion));
  }
  if (option == "emulated") return emulated();
  if (option == "none") return chosen(nullptr);
  return failed(option,
                "unknown orientation source; give auto, motion, replay:FILE, emulated or none");
}

}  // namespace tiltaim
