/*
 * Turns the orientation option into a running service by building one source and wrapping it in
 * SourceHeadTracking. Sensor readers are tried in order until one opens, and the reasons for the
 * failures are gathered on the way. Under auto those reasons become a warning and the keys take
 * over; under motion they become the returned error. Sources that need time share a single clock,
 * chosen before the option is examined.
 */
#include "platform/sensors/head_tracking_factory.h"

#include "core/log.h"
#include "platform/sensors/replay_file.h"
#include "platform/sensors/replay_source.h"
#include "platform/sensors/source_head_tracking.h"

namespace tiltaim {
namespace {

constexpr std::string_view kReplayPrefix = "replay:";

// A null source is passed on as it is; the option none relies on this to get a service without a
// source.
Result<std::unique_ptr<HeadTracking>> chosen(std::unique_ptr<OrientationSource> source) {
  return std::unique_ptr<HeadTracking>(std::make_unique<SourceHeadTracking>(std::move(source)));
}

Error failed(std::string_view option, const std::string& why) {
  return Error{"--orientation " + std::string(option) + ": " + why};
}

// The first reader that opens; the error lists why each could not.
Result<std::unique_ptr<MotionReader>> open_motion_reader(const HeadTrackingConfig& config) {
  std::string problems;
  const auto note = [&](const std::string& name, const Error& why) {
    if (!problems.empty()) problems += "; ";
    problems += name + ": " + why.message;
  };
  // Success returns at once and drops earlier failures. If readers A and B fail with x and y, the
  // text becomes "A: x; B: y".
  for (const auto& [name, open] : config.motion_readers) {
    auto reader = open();
    if (reader) return reader;
    note(name, reader.error());
  }
#ifdef __linux__
  if (!config.iio_root.empty()) {
    auto reader = IioMotionReader::open(config.iio_root);
    if (reader) return std::unique_ptr<MotionReader>(std::move(*reader));
    note("IIO", reader.error());
  }
#endif
  // Reached with no text when no reader was configured and IIO was skipped or not built in, so the
  // message still gives a reason.
  if (problems.empty()) problems = "no motion reader on this system";
  return Error{problems};
}

}  // namespace

Result<std::unique_ptr<HeadTracking>> make_head_tracking(std::string_view option,
                                                         const HeadTrackingConfig& config) {
  const ClockFn clock_s = config.clock_s ? config.clock_s : ClockFn(runtime_unscaled_time_s);
  // substr stops at the end of a short option, so "none" simply compares unequal.
  if (option.substr(0, kReplayPrefix.size()) == kReplayPrefix) {
    const std::string path(option.substr(kReplayPrefix.size()));
    if (path.empty()) return failed(option, "give the file to play after replay: (replay:FILE)");
    // The file is loaded before the source exists, so a bad file is reported at startup and not
    // during play.
    Result<std::vector<ReplayKey>> replay = load_replay_file(path);
    if (!replay) return failed(option, replay.error().message);
    return chosen(std::make_unique<ReplaySource>(std::move(*replay), clock_s));
  }
  const auto emulated = [&] {
    return chosen(std::make_unique<EmulatedSource>(clock_s, config.emulated));
  };
  if (option == "motion" || option == kAutoOrientation) {
    auto reader = open_motion_reader(config);
    // Only auto may fall back; a source asked for by name has to fail visibly.
    if (!reader && option == kAutoOrientation) {
      // A phone without sensors (a laptop, a test machine) still runs; the one line says why
      // the pointer follows the keys.
      log_warning("no gyroscope and accelerometer found (" + reader.error().message +
                  "); the orientation follows the arrow keys (emulated)");
      return emulated();
    }
    if (!reader)
      return failed(option, "no gyroscope and accelerometer found (" + reader.error().message +
                                "); use --orientation emulated or replay:FILE instead");
    log_info("orientation from " + (*reader)->description());
    return chosen(std::make_unique<MotionSource>(std::move(*reader), clock_s, config.motion));
  }
  if (option == "emulated") return emulated();
  if (option == "none") return chosen(nullptr);
  return failed(option,
                "unknown orientation source; give auto, motion, replay:FILE, emulated or none");
}

}  // namespace tiltaim
