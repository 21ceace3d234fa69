#pragma once
// The phone's aim pointer: turns the head-tracking orientation into a pointer position in screen
// fractions ((0, 0) top-left, (1, 1) bottom-right, (0.5, 0.5) the calibrated centre; not clamped)
// and smooths it over the last five frames. Every frame it stores the smoothed position in
// MediumMouseCoordinate, which the cursor link sends to the desktop.
//
// The calibrated centre and the smoothed position are process-wide (held by the runtime, see
// State) and outlive the component (scene changes); the smoothing log belongs to each component.
// The screen's angular size comes from the preferences "screenSize", "ScreenRatioX" and
// "ScreenRatioY", read on every use so a change on the monitor-settings panel applies on the next
// frame. All arithmetic is in 32-bit floats; angles are in degrees.
//
// Smoothing, the phone preference "Smoothing" (read every frame): 0, the default, is the mean of
// the last five frames; 1 is a One Euro filter on each fraction (aim/one_euro_filter.h), with
// "SmoothingMinCutoff" (hertz) and "SmoothingBeta" (hertz per screen per second) as its settings.
// The mean delays every move by two frames (33 ms at 60 fps); the One Euro filter smooths a still
// hand as hard or harder and follows a move with a fraction of that lag. Both run every frame, so
// switching takes effect at once and without a jump from a stale state.

#include <cstdint>
#include <vector>

#include "aim/one_euro_filter.h"
#include "core/component.h"
#include "core/quaternion.h"
#include "core/vector.h"

namespace tiltaim {

class Runtime;

// The values of the "Smoothing" preference.
enum class PointerSmoothing : int { FiveFrameMean = 0, OneEuro = 1 };

class GyroToMouseConvertor : public Component {
  TILTAIM_COMPONENT(GyroToMouseConvertor)

 public:
  // The orientation comes from the head-tracking service. The motion-sensor path
  // (GyroModifyCamera) runs inside the service's `motion` source.
  static constexpr bool XRUsage = true;
  static constexpr int maxSizeMediumMouseCoordinate = 5;

  // --- process-wide state, one per runtime; written only by this component's operations, on
  // the main thread ---
  struct State {
    // The roll-free orientation captured by the last calibration; identity until the first one.
    Quat ScreenCenter = Quat::identity();
    // The smoothed pointer position of the latest frame, screen fractions.
    Vec2 MediumMouseCoordinate{0.0f, 0.0f};
    // Counts the calibrations; smoothing state from before the latest is dropped.
    std::uint32_t calibrations = 0;
  };
  // The state of `runtime`, or of the current runtime.
  static State& state(Runtime& runtime);
  static State& state();

  // --- process-wide operations ---
  // The head-tracking service's centre-eye rotation; identity when no service is installed.
  static Quat CurrentGyroscope();
  // The motion sensor's attitude (phone convention) in the tracking frame.
  static Quat GyroModifyCamera(Quat attitude);
  // The orientation with the same pointing direction (its local y) and no roll: its local z
  // points downward across the pointing direction. Degenerate when pointing straight up or down.
  static Quat RemoveRoll(Quat ToRemoveRoll);
  // The negated signed form of an angle in degrees: -(a - 360) for a >= 180, else -a.
  static float adjustCoordinate(float toConvert);
  // Makes the current orientation the screen centre and marks the local cursor calibrated. The
  // smoothing starts over from the new centre: a mean that still held positions measured from
  // the old one would send the pointer far off screen for four frames (seen: (3.53, 2.02)), long
  // enough for the off-screen reload to click on the desktop.
  static void DoCalibrate();
  // Whether a calibration has been made in this runtime (this program's run).
  static bool IsCalibrationDone();

  // "screenSize": 0 gives 5 degrees for the shorter screen side, 1 gives 90 (default 0.5). A
  // stored value that is not finite reads as the default.
  static float ScreenSizeAlpha();
  static void SetScreenSizeAlpha(float value);
  // The angular size of the screen's shorter side, degrees: 5 + 85 * clamp(ScreenSizeAlpha).
  static float GetScreenSize();
  // "ScreenRatioX" and "ScreenRatioY" (default 1 each): the screen's aspect ratio. A stored value
  // that is not a positive finite number reads as the default 1.
  static Vec2 ScreenRatio();
  static void SetScreenRatio(Vec2 ratio);
  // Whether a ratio has been stored ("ScreenRatioX"), rather than read as the default.
  static bool IsScreenRatioStored();
  // The angular width and height of the screen, degrees.
  static Vec2 ScreenSizeInDegree();

  // "Smoothing" (integer, default 0); a value that is not a member reads as the default.
  static PointerSmoothing Smoothing();
  static void SetSmoothing(PointerSmoothing smoothing);
  // "SmoothingMinCutoff" and "SmoothingBeta" with the fixed speed cutoff; a stored value that is
  // not a finite number of at least 0 reads as its default.
  static OneEuroConfig SmoothingFilter();
  static constexpr float kDefaultSmoothingMinCutoff_hz = 0.5f;
  static constexpr float kDefaultSmoothingBeta = 60.0f;
  static constexpr float kSmoothingSpeedCutoff_hz = 2.0f;

  // --- per component ---
  // The raw pointer position of the current orientation, screen fractions.
  Vec2 GetMouseCoordinate() const;
  // Logs the raw position and returns the mean of the log (the last five frames once full).
  Vec2 DoMediumMouse();
  // Feeds the raw position to the One Euro filters, `dt_s` seconds after the previous one, and
  // returns their output.
  Vec2 DoOneEuro(Vec2 raw, float dt_s);

 protected:
  // Loads the second device of the head-tracking list (index 1) and switches stereo off.
  void on_start() override;
  void on_update() override;

 private:
  // The raw positions of the latest frames, at most maxSizeMediumMouseCoordinate.
  std::vector<Vec2> MouseCoordinateLog;
  // Once the log is full, the index of the entry to overwrite next.
  std::int32_t LastIndexLog = 0;
  // One filter per fraction.
  OneEuroFilter euro_x_;
  OneEuroFilter euro_y_;
  // State::calibrations when this component's smoothing last started over.
  std::uint32_t smoothed_since_calibration_ = 0;

  Vec2 log_and_mean(Vec2 raw);
};

}  // namespace tiltaim
