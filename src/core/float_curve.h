#pragma once
// A float of a float, set as scene data: keys at increasing times, each with a value and the
// slopes with which the curve arrives at it and leaves it. Between two keys the curve is the
// cubic Hermite segment through both values with those slopes; before the first key it holds the
// first value and after the last key the last value. The units are the user's (for example
// seconds of game clock in, blocks out).

#include <initializer_list>
#include <vector>

namespace tiltaim {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float in_slope = 0.0f;   // value per unit of time, arriving from the left
  float out_slope = 0.0f;  // value per unit of time, leaving to the right
};

struct CurvePoint {
  float time = 0.0f;
  float value = 0.0f;
};

class FloatCurve {
 public:
  FloatCurve() = default;

  // Straight segments between the points (each key's slopes follow its two segments).
  static FloatCurve linear(std::initializer_list<CurvePoint> points);
  // A smooth curve through the points: each inner key's slope is that of the line through its
  // neighbours, the end keys' that of their one segment, so the curve never bends back at a key.
  static FloatCurve smooth(std::initializer_list<CurvePoint> points);

  // Adds a key, kept in time order; a key at the time of an existing one replaces it. A
  // non-finite time, value or slope is refused with an error line.
  void add_key(CurveKey key);
  const std::vector<CurveKey>& keys() const { return keys_; }

  // The curve's value at `time`; 0 for a curve without keys. A NaN time reads the first key.
  float evaluate(float time) const;

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace tiltaim
