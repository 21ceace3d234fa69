/*
 * Forwards reads to the shared table and hands the outcome of each write to the backend's wrote()
 * hook. The table is updated first, so a hook that looks at table_ sees the new contents.
 */
#include "platform/prefs/table_preferences.h"

#include <string>

namespace tiltaim {

int TablePreferences::get_int(std::string_view key, int default_value) const {
  return table_.get_int(key, default_value);
}

float TablePreferences::get_float(std::string_view key, float default_value) const {
  return table_.get_float(key, default_value);
}

std::string TablePreferences::get_string(std::string_view key,
                                         std::string_view default_value) const {
  return table_.get_string(key, default_value);
}

void TablePreferences::set_int(std::string_view key, int value) {
  wrote(table_.set(key, value));
}

void TablePreferences::set_float(std::string_view key, float value) {
  wrote(table_.set(key, value));
}

void TablePreferences::set_string(std::string_view key, std::string_view value) {
  // The variant has no string_view alternative, so the text is copied into a string that the table
  // owns.
  wrote(table_.set(key, std::string(value)));
}

bool TablePreferences::has_key(std::string_view key) const {
  return table_.has_key(key);
}

void TablePreferences::delete_all() {
  table_.clear();
  wrote(Changed::Yes);
}

}  // namespace tiltaim
