#pragma once
// The in-memory preference backend, for tests and for runs that must leave no file behind.
// Supports: the whole Preferences interface with the file backend's typing rules.
// Does not support: persistence; flush() does nothing and everything is gone with the object.

#include "platform/prefs/table_preferences.h"

namespace tiltaim {

class MemoryPreferences final : public TablePreferences {
 public:
  void flush() override {}

 private:
  void wrote(Changed) override {}
};

}  // namespace tiltaim
