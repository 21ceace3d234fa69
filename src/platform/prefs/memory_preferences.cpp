/*
 * Forwards reads and writes to the in-memory table, so typing and defaults are whatever that table
 * decides, and no file is touched.
 */
#include "platform/prefs/memory_preferences.h"

namespace tiltaim {

int MemoryPreferences::get_int(std::string_view key, int default_value) const {
  return table_.get_int(key, default_value);
}

float MemoryPreferences::get_float(std::string_view key, float default_value) const {
  return table_.get_float(key, default_value);
}

std::string MemoryPreferences::get_string(std::string_view key,
                                          std::string_view default_value) const {
  return table_.get_string(key, default_value);
}

void MemoryPreferences::set_int(std::string_view key, int value) {
  // The argument's type picks the stored kind: an int here, a float in set_float().
  table_.set(key, value);
}

void MemoryPreferences::set_float(std::string_view key, float value) {
  table_.set(key, value);
}

void MemoryPreferences::set_string(std::string_view key, std::string_view value) {
  // Copied into a string so the stored text does not depend on the caller's buffer.
  table_.set(key, std::string(value));
}

bool MemoryPreferences::has_key(std::string_view key) const {
  return table_.has_key(key);
}

void MemoryPreferences::delete_all() {
  table_.clear();
}

}  // namespace tiltaim
