/*
 * Typed lookups and change-reporting writes over one ordered map: the getters share find, which
 * gives a pointer into the map or null, and copy the value out, while set overwrites an entry only
 * when same_value sees a difference.
 */
#include "platform/prefs/preference_table.h"

#include <cstring>

namespace tiltaim {
namespace {

bool same_value(const PreferenceValue& a, const PreferenceValue& b) {
  // Must come first: std::get below throws if b does not hold a float.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    // Bit for bit, so that a stored NaN equals itself and -0 differs from 0.
    return std::memcmp(fa, &std::get<float>(b), sizeof(float)) == 0;
  }
  return a == b;
}

}  // namespace

template <class T>
const T* PreferenceTable::find(std::string_view key) const {
  const auto it = entries_.find(key);
  // get_if is null for another type, so after setting "a" to int 1, get_float("a", 0.5f) returns
  // 0.5.
  return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
}

int PreferenceTable::get_int(std::string_view key, int default_value) const {
  const int* v = find<int>(key);
  return v ? *v : default_value;
}

float PreferenceTable::get_float(std::string_view key, float default_value) const {
  const float* v = find<float>(key);
  return v ? *v : default_value;
}

std::string PreferenceTable::get_string(std::string_view key,
                                        std::string_view default_value) const {
  const std::string* v = find<std::string>(key);
  return v ? *v : std::string(default_value);
}

Changed PreferenceTable::set(std::string_view key, PreferenceValue value) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), std::move(value));
    return Changed::Yes;
  }
  // Int 1 over float 1.0 counts as a change, because the types differ.
  if (same_value(it->second, value)) return Changed::No;
  it->second = std::move(value);
  return Changed::Yes;
}

bool PreferenceTable::has_key(std::string_view key) const {
  return entries_.contains(key);
}

}  // namespace tiltaim
