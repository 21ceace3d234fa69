#pragma once
// The in-memory preference backend, for tests and for runs that must leave no file behind.
// Supports: the whole Preferences interface with the file backend's typing rules.
// Does not support: persistence; flush() does nothing and everything is gone with the object.

#include <cstddef>

#include "core/preferences.h"
#include "platform/prefs/preference_table.h"

namespace tiltaim {

class MemoryPreferences final : public Preferences {
 public:
  int get_int(std::string_view key, int default_value) const override;
  float get_float(std::string_view key, float default_value) const override;
  std::string get_string(std::string_view key, std::string_view default_value) const override;
  void set_int(std::string_view key, int value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  void delete_all() override;
  void flush() override {}

  std::size_t key_count() const { return table_.size(); }

 private:
  PreferenceTable table_;
};

}  // namespace tiltaim
