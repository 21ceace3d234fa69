/*
 * Turns the phone's orientation into a pointer position on a virtual screen whose middle is (0.5,
 * 0.5). Each update strips roll from the pose, measures it against the calibrated centre, scales
 * by the screen's angular size from the preferences, and stores the smoothed point in the
 * runtime's state. Calibration replaces the centre in that same state and raises a counter that
 * tells each convertor to drop its history.
 */
#include "aim/gyro_to_mouse_convertor.h"

#include <algorithm>
#include <cmath>

#include "aim/platform_euler.h"
#include "core/head_tracking.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "link/client_cursor.h"

namespace tiltaim {
namespace {

constexpr const char* kScreenSizeKey = "screenSize";
constexpr const char* kScreenRatioXKey = "ScreenRatioX";
constexpr const char* kScreenRatioYKey = "ScreenRatioY";
constexpr float kDefaultScreenSize = 0.5f;
constexpr float kDefaultScreenRatio = 1.0f;
constexpr const char* kSmoothingKey = "Smoothing";
constexpr const char* kSmoothingMinCutoffKey = "SmoothingMinCutoff";
constexpr const char* kSmoothingBetaKey = "SmoothingBeta";
constexpr float kSmallestScreenDeg = 5.0f;
constexpr float kLargestScreenDeg = 90.0f;
// The platform's quaternion equality: a dot product above 0.999999 (nearest float 0.99999899).
constexpr float kSameRotationDot = 0.99999899f;

constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr Vec3 kDown{0.0f, -1.0f, 0.0f};

// s(a): the signed form of an angle in [0, 360), degrees.
float signed_angle_deg(float a) {
  // Maps into [-180, 180): 350 becomes -10, and 180 itself becomes -180.
  return a >= 180.0f ? a - 360.0f : a;
}

float read_float(const char* key, float default_value) {
  const Preferences* prefs = platform().prefs;
  return prefs ? prefs->get_float(key, default_value) : default_value;
}

// The preference file can be edited by hand: a stored value that would make the pointer NaN,
// infinite or mirrored reads as the default instead.
float read_finite(const char* key, float default_value) {
  const float value = read_float(key, default_value);
  return std::isfinite(value) ? value : default_value;
}

// Zero is refused as well, because the ratios read through here become divisors.
float read_positive(const char* key, float default_value) {
  const float value = read_float(key, default_value);
  return std::isfinite(value) && value > 0.0f ? value : default_value;
}

float read_non_negative(const char* key, float default_value) {
  const float value = read_float(key, default_value);
  return std::isfinite(value) && value >= 0.0f ? value : default_value;
}

void write_float(const char* key, float value) {
  if (Preferences* prefs = platform().prefs) prefs->set_float(key, value);
}

}  // namespace

Quat GyroToMouseConvertor::CurrentGyroscope() {
  const HeadTracking* tracking = platform().head_tracking;
  return tracking ? tracking->centre_eye_rotation() : Quat::identity();
}

Quat GyroToMouseConvertor::GyroModifyCamera(Quat attitude) {
  return tracking_from_sensor_attitude(attitude);
}

// Keeps only where the local y axis points. Turning about that axis leaves `pointing` unchanged,
// so roll never reaches the result.
Quat GyroToMouseConvertor::RemoveRoll(Quat ToRemoveRoll) {
  const Vec3 pointing = rotate(ToRemoveRoll, kUp);
  const Quat look = look_rotation(pointing, kUp);
  // Forward and hint are parallel here; look_rotation's fallback makes this the quarter turn
  // about x, (√½, 0, 0, √½), which takes up onto forward and forward onto down.
  static const Quat down = look_rotation(kDown, kUp);
  // Applied right to left: `down` takes up onto forward, then `look` takes forward onto
  // `pointing`, so the result points its y axis where the input did.
  return look * down;
}

float GyroToMouseConvertor::adjustCoordinate(float toConvert) {
  return -signed_angle_deg(toConvert);
}

GyroToMouseConvertor::State& GyroToMouseConvertor::state(Runtime& runtime) {
  return runtime.state<State>();
}

GyroToMouseConvertor::State& GyroToMouseConvertor::state() {
  return Runtime::current_state<State>();
}

void GyroToMouseConvertor::DoCalibrate() {
  State& s = state();
  // Roll is removed here just as in GetMouseCoordinate, so an unmoved phone measures zero angles
  // from its new centre.
  s.ScreenCenter = RemoveRoll(CurrentGyroscope());
  // The current orientation is the new centre, so until the next update it is also the pointer.
  s.MediumMouseCoordinate = {0.5f, 0.5f};
  // A count rather than a flag: each convertor compares it with its own copy, so one resetting its
  // history does not hide the calibration from another.
  ++s.calibrations;
  // The flag starts the pointer stream to the desktop; without a local cursor only the centre
  // is stored.
  if (ClientCursor* local = ClientCursor::InstanceLocal()) local->GyroCalibrated = true;
}

// Judged from the centre itself: one equal to identity within the dot threshold counts as not
// calibrated.
bool GyroToMouseConvertor::IsCalibrationDone() {
  return !(dot(state().ScreenCenter, Quat::identity()) > kSameRotationDot);
}

float GyroToMouseConvertor::ScreenSizeAlpha() {
  return read_finite(kScreenSizeKey, kDefaultScreenSize);
}

void GyroToMouseConvertor::SetScreenSizeAlpha(float value) {
  write_float(kScreenSizeKey, value);
}

// The stored alpha may lie outside 0 to 1, so it is clamped here; the default 0.5 gives 5 + 85 *
// 0.5 = 47.5 degrees.
float GyroToMouseConvertor::GetScreenSize() {
  const float t = std::clamp(ScreenSizeAlpha(), 0.0f, 1.0f);
  return kSmallestScreenDeg + (kLargestScreenDeg - kSmallestScreenDeg) * t;
}

Vec2 GyroToMouseConvertor::ScreenRatio() {
  return {read_positive(kScreenRatioXKey, kDefaultScreenRatio),
          read_positive(kScreenRatioYKey, kDefaultScreenRatio)};
}

bool GyroToMouseConvertor::IsScreenRatioStored() {
  const Preferences* prefs = platform().prefs;
  return prefs && prefs->has_key(kScreenRatioXKey);
}

void GyroToMouseConvertor::SetScreenRatio(Vec2 ratio) {
  write_float(kScreenRatioXKey, ratio.x);
  write_float(kScreenRatioYKey, ratio.y);
}

// The shorter side spans GetScreenSize and the longer grows by the aspect: 16 by 9 at 47.5 degrees
// gives about 84.4 by 47.5.
Vec2 GyroToMouseConvertor::ScreenSizeInDegree() {
  const Vec2 r = ScreenRatio();
  const float m = r.x < r.y ? r.x : r.y;
  const float s = GetScreenSize();
  return {r.x * s / m, r.y * s / m};
}

PointerSmoothing GyroToMouseConvertor::Smoothing() {
  const Preferences* prefs = platform().prefs;
  const int stored = prefs ? prefs->get_int(kSmoothingKey, 0) : 0;
  return stored == static_cast<int>(PointerSmoothing::OneEuro) ? PointerSmoothing::OneEuro
                                                               : PointerSmoothing::FiveFrameMean;
}

void GyroToMouseConvertor::SetSmoothing(PointerSmoothing smoothing) {
  if (Preferences* prefs = platform().prefs)
    prefs->set_int(kSmoothingKey, static_cast<int>(smoothing));
}

OneEuroConfig GyroToMouseConvertor::SmoothingFilter() {
  OneEuroConfig config;
  config.min_cutoff_hz = read_non_negative(kSmoothingMinCutoffKey, kDefaultSmoothingMinCutoff_hz);
  config.beta = read_non_negative(kSmoothingBetaKey, kDefaultSmoothingBeta);
  config.derivative_cutoff_hz = kSmoothingSpeedCutoff_hz;
  return config;
}

// With the default 47.5 degree square, an angles.z of 350 adjusts to 10, so x is (23.75 + 10) /
// 47.5, about 0.71. The same angles.x gives y as (23.75 - 10) / 47.5, about 0.29: y shrinks as the
// phone tilts up. Nothing is clamped, so pointing past an edge leaves the 0 to 1 range.
Vec2 GyroToMouseConvertor::GetMouseCoordinate() const {
  const Quat rel =
      inverse(state(game_object().runtime()).ScreenCenter) * RemoveRoll(CurrentGyroscope());
  const EulerAnglesDeg angles = platform_euler_deg(rel);
  const Vec2 w = ScreenSizeInDegree();
  return {(w.x * 0.5f + adjustCoordinate(angles.z)) / w.x,
          (w.y * 0.5f - adjustCoordinate(angles.x)) / w.y};
}

// Each call adds a sample to the log, so calling this besides on_update counts that frame twice in
// the mean.
Vec2 GyroToMouseConvertor::DoMediumMouse() {
  return log_and_mean(GetMouseCoordinate());
}

Vec2 GyroToMouseConvertor::log_and_mean(Vec2 p) {
  if (static_cast<int>(MouseCoordinateLog.size()) < maxSizeMediumMouseCoordinate) {
    MouseCoordinateLog.push_back(p);
  } else {
    // LastIndexLog stays 0 while the log fills, so once it is full the index marks the oldest
    // entry, the one replaced here.
    MouseCoordinateLog[static_cast<size_t>(LastIndexLog)] = p;
    LastIndexLog = (LastIndexLog + 1) % maxSizeMediumMouseCoordinate;
  }
  Vec2 sum;
  for (const Vec2& entry : MouseCoordinateLog) sum += entry;
  // Dividing by the entries held, not the maximum, keeps the first means after a reset from being
  // pulled towards zero.
  return sum / static_cast<float>(MouseCoordinateLog.size());
}

void GyroToMouseConvertor::on_start() {
  HeadTracking* tracking = platform().head_tracking;
  if (!tracking) return;
  const std::vector<std::string> devices = tracking->supported_devices();
  // With fewer than two entries nothing is loaded and the stereo mode stays as it was.
  if (devices.size() < 2) return;
  // The second entry is chosen by position, so the order of supported_devices decides which source
  // runs.
  tracking->load_device(devices[1]);
  tracking->set_stereo_display(StereoDisplay::Off);
}

Vec2 GyroToMouseConvertor::DoOneEuro(Vec2 raw, float dt_s) {
  const OneEuroConfig config = SmoothingFilter();
  return {euro_x_.filter(raw.x, dt_s, config), euro_y_.filter(raw.y, dt_s, config)};
}

void GyroToMouseConvertor::on_update() {
  State& s = state(game_object().runtime());
  // Positions measured from the old centre would drag the new pointer, so both histories are
  // emptied before this frame's reading goes in.
  if (smoothed_since_calibration_ != s.calibrations) {
    MouseCoordinateLog.clear();
    LastIndexLog = 0;
    euro_x_.reset();
    euro_y_.reset();
    smoothed_since_calibration_ = s.calibrations;
  }
  // One reading feeds both smoothers every frame, whichever is selected, so a change of preference
  // switches to one with current history.
  const Vec2 raw = GetMouseCoordinate();
  const Vec2 mean = log_and_mean(raw);
  // Real seconds: the phone's filter follows the hand, not the game clock.
  const Vec2 euro = DoOneEuro(raw, game_object().runtime().time().unscaled_delta_s);
  s.MediumMouseCoordinate = Smoothing() == PointerSmoothing::OneEuro ? euro : mean;
}

}  // namespace tiltaim
