/*
 * Keeps preferences in memory, one variant per key. The typed getters share one template, which
 * returns a stored value only when its type matches the one asked for.
 */
#pragma once
// A map-backed preference store for the aim tests.

#include <map>
#include <string>
#include <variant>

#include "core/preferences.h"

namespace tiltaim {

class FakePreferences final : public Preferences {
 public:
  int get_int(std::string_view key, int default_value) const override {
    return get<int>(key, default_value);
  }
  float get_float(std::string_view key, float default_value) const override {
    return get<float>(key, default_value);
  }
  std::string get_string(std::string_view key, std::string_view default_value) const override {
    return get<std::string>(key, std::string(default_value));
  }
  // Setting a key again replaces its value and its type, whichever setter wrote it before.
  void set_int(std::string_view key, int value) override { values_[std::string(key)] = value; }
  void set_float(std::string_view key, float value) override { values_[std::string(key)] = value; }
  void set_string(std::string_view key, std::string_view value) override {
    values_[std::string(key)] = std::string(value);
  }
  bool has_key(std::string_view key) const override { return values_.count(std::string(key)) > 0; }
  void delete_all() override { values_.clear(); }
  void flush() override {}

 private:
  template <class T>
  T get(std::string_view key, T default_value) const {
    const auto it = values_.find(std::string(key));
    if (it == values_.end()) return default_value;
    // get_if gives null for another type instead of throwing or converting: after set_int("a", 1),
    // get_float("a", 0.5f) returns 0.5, although has_key("a") is true.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : default_value;
  }

  std::map<std::string, std::variant<int, float, std::string>> values_;
};

}  // namespace tiltaim
