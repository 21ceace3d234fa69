#pragma once
// The typed key/value table behind both preference backends. A key holds one value of one type;
// setting it with another type replaces both. Reads of a missing key, or of a key held with
// another type, give the caller's default: types never convert (an int key does not read as a
// float).

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tiltaim {

using PreferenceValue = std::variant<int, float, std::string>;

enum class Changed { No, Yes };

class PreferenceTable {
 public:
  using Entries = std::map<std::string, PreferenceValue, std::less<>>;

  int get_int(std::string_view key, int default_value) const;
  float get_float(std::string_view key, float default_value) const;
  std::string get_string(std::string_view key, std::string_view default_value) const;

  // Each tells whether the stored value differs afterwards, so a backend can skip a write
  // when a widget sets the same value every frame. Floats compare by bits: storing NaN over
  // the same NaN is no change, storing -0 over +0 is one.
  Changed set(std::string_view key, PreferenceValue value);
  void clear() { entries_.clear(); }

  bool has_key(std::string_view key) const;
  std::size_t size() const { return entries_.size(); }
  const Entries& entries() const { return entries_; }

 private:
  template <class T>
  const T* find(std::string_view key) const;

  Entries entries_;
};

}  // namespace tiltaim
