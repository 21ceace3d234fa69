/*
 * Builds curves from points or finished keys and reads them at a given time. Both factories sort
 * their points, derive slopes from the neighbours and hand each key to add_key. That keeps keys_
 * finite and strictly increasing in time, which evaluate needs for its binary search and its
 * division by the span.
 */
#include "core/float_curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/log.h"

namespace tiltaim {
namespace {

// Points at the same time give 0 instead of a division by zero.
float slope_between(const CurvePoint& a, const CurvePoint& b) {
  return b.time > a.time ? (b.value - a.value) / (b.time - a.time) : 0.0f;
}

// Stable, so of several points at one time the last one given is added last and replaces the
// others.
std::vector<CurvePoint> sorted(std::initializer_list<CurvePoint> points) {
  std::vector<CurvePoint> p(points);
  std::stable_sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return p;
}

}  // namespace

FloatCurve FloatCurve::linear(std::initializer_list<CurvePoint> points) {
  const std::vector<CurvePoint> p = sorted(points);
  FloatCurve curve;
  for (size_t i = 0; i < p.size(); ++i) {
    // With both end slopes equal to the segment's own, the cubic collapses to a line: 0 to 10 over
    // 2 units, slope 5, reads 5 halfway.
    const float in = i > 0 ? slope_between(p[i - 1], p[i]) : 0.0f;
    const float out = i + 1 < p.size() ? slope_between(p[i], p[i + 1]) : 0.0f;
    curve.add_key({p[i].time, p[i].value, in, out});
  }
  return curve;
}

FloatCurve FloatCurve::smooth(std::initializer_list<CurvePoint> points) {
  const std::vector<CurvePoint> p = sorted(points);
  FloatCurve curve;
  for (size_t i = 0; i < p.size(); ++i) {
    // Points (0,0), (1,2), (3,3) give slopes 2, 1 and 0.5; a lone point is compared with itself
    // and gets 0.
    const CurvePoint& before = p[i > 0 ? i - 1 : i];
    const CurvePoint& after = p[i + 1 < p.size() ? i + 1 : i];
    const float slope = slope_between(before, after);
    curve.add_key({p[i].time, p[i].value, slope, slope});
  }
  return curve;
}

void FloatCurve::add_key(CurveKey key) {
  if (!std::isfinite(key.time) || !std::isfinite(key.value) || !std::isfinite(key.in_slope) ||
      !std::isfinite(key.out_slope)) {
    log_error("curve key refused: its time, value and slopes must be finite numbers");
    return;
  }
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const CurveKey& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time)
    *it = key;
  else
    keys_.insert(it, key);
}

float FloatCurve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // NaN must leave here: it would send upper_bound to end(), which is then dereferenced.
  if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // Time now lies strictly inside the key range, so right has a predecessor.
  auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                [](float t, const CurveKey& k) { return t < k.time; });
  const CurveKey& b = *right;
  const CurveKey& a = *(right - 1);
  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Cubic Hermite basis; the slopes are per unit of time, so they scale with the span.
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.out_slope +
         (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.in_slope;
}

}  // namespace tiltaim
