#pragma once
// The Preferences interface over one PreferenceTable, shared by the memory and file backends so
// each adds only what it does with a write (nothing, or mark the store for saving).

#include <cstddef>

#include "core/preferences.h"
#include "platform/prefs/preference_table.h"

namespace tiltaim {

class TablePreferences : public Preferences {
 public:
  int get_int(std::string_view key, int default_value) const final;
  float get_float(std::string_view key, float default_value) const final;
  std::string get_string(std::string_view key, std::string_view default_value) const final;
  // A set that changes nothing (same type, same value) reports Changed::No to wrote().
  void set_int(std::string_view key, int value) final;
  void set_float(std::string_view key, float value) final;
  void set_string(std::string_view key, std::string_view value) final;
  bool has_key(std::string_view key) const final;
  // Always reports Changed::Yes, even on an empty table.
  void delete_all() final;

  std::size_t key_count() const { return table_.size(); }

 protected:
  TablePreferences() = default;
  ~TablePreferences() override = default;

  // Called after every set and delete_all with whether the stored values differ afterwards.
  virtual void wrote(Changed changed) = 0;

  PreferenceTable table_;
};

}  // namespace tiltaim
