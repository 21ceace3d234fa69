// What every preference backend must do, run against each one.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/prefs/file_preferences.h"
#include "platform/prefs/memory_preferences.h"
#include "scratch_folder.h"

namespace tiltaim {
namespace {

// Left without a definition, so adding a backend to the list below without its own specialisation
// fails to compile.
template <class Backend>
struct Store;

template <>
struct Store<MemoryPreferences> {
  MemoryPreferences prefs;
};

// Member order matters here: the folder must exist before the file in it is opened, and it is
// destroyed last, after the backend that uses it. The reference prefs gives the backend the same
// name as in the memory version, so the fixture can treat both alike.
template <>
struct Store<FilePreferences> {
  ScratchFolder folder;
  std::unique_ptr<FilePreferences> opened =
      std::move(*FilePreferences::open(FilePreferencesConfig{.path = folder / "role.prefs"}));
  FilePreferences& prefs = *opened;
};

// GoogleTest builds a new fixture for every test, so each starts with an empty store. The tests
// reach the backend through the Preferences interface alone, and store must be declared before the
// reference into it.
template <class Backend>
class PreferencesContract : public testing::Test {
 protected:
  Store<Backend> store;
  Preferences& prefs = store.prefs;
};

using Backends = testing::Types<MemoryPreferences, FilePreferences>;
TYPED_TEST_SUITE(PreferencesContract, Backends);

TYPED_TEST(PreferencesContract, MissingKeysReadAsTheDefault) {
  // The explicit this-> is needed because the base class depends on the template parameter, so a
  // bare prefs would not be found.
  Preferences& p = this->prefs;
  EXPECT_EQ(p.get_int("Leaderboard0", 0), 0);
  EXPECT_EQ(p.get_int("PreciseMouse", 1), 1);
  EXPECT_EQ(p.get_float("screenSize", 0.5f), 0.5f);
  EXPECT_EQ(p.get_string("name", "fallback"), "fallback");
  // Reading with a default must not store that default as a value.
  EXPECT_FALSE(p.has_key("Leaderboard0"));
}

TYPED_TEST(PreferencesContract, WrittenValuesReadBackAtOnce) {
  Preferences& p = this->prefs;
  p.set_int("Leaderboard0", 1200);
  p.set_float("screenSize", 0.75f);
  p.set_string("name", "desk \"one\"");
  EXPECT_EQ(p.get_int("Leaderboard0", 0), 1200);
  EXPECT_EQ(p.get_float("screenSize", 0.5f), 0.75f);
  EXPECT_EQ(p.get_string("name", ""), "desk \"one\"");
  p.set_int("Leaderboard0", -3);
  EXPECT_EQ(p.get_int("Leaderboard0", 0), -3);
}

TYPED_TEST(PreferencesContract, TypesDoNotConvert) {
  Preferences& p = this->prefs;
  p.set_int("i", 1);
  p.set_float("f", 2.5f);
  p.set_string("t", "3");
  EXPECT_EQ(p.get_float("i", -1.0f), -1.0f);
  EXPECT_EQ(p.get_string("i", "d"), "d");
  EXPECT_EQ(p.get_int("f", -1), -1);
  EXPECT_EQ(p.get_string("f", "d"), "d");
  EXPECT_EQ(p.get_int("t", -1), -1);
  EXPECT_EQ(p.get_float("t", -1.0f), -1.0f);
  // A read of the wrong type returns the default, yet the key still counts as present.
  for (const char* key : {"i", "f", "t"}) EXPECT_TRUE(p.has_key(key)) << key;
}

TYPED_TEST(PreferencesContract, SettingAnotherTypeReplacesTheValue) {
  Preferences& p = this->prefs;
  p.set_int("ReloadClick", 2);
  p.set_string("ReloadClick", "middle");
  // The default -1 and not the old 2 shows that a key holds one value, whatever its type.
  EXPECT_EQ(p.get_int("ReloadClick", -1), -1);
  EXPECT_EQ(p.get_string("ReloadClick", ""), "middle");
}

TYPED_TEST(PreferencesContract, DeleteAllRemovesEveryKey) {
  Preferences& p = this->prefs;
  p.set_int("a", 1);
  p.set_float("b", 1.0f);
  p.set_string("c", "x");
  p.delete_all();
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(p.has_key(key)) << key;
  EXPECT_EQ(p.get_int("a", 7), 7);
  // The store must remain usable after being emptied.
  p.set_int("a", 2);
  EXPECT_EQ(p.get_int("a", 7), 2);
}

TYPED_TEST(PreferencesContract, KeysAreExactTexts) {
  Preferences& p = this->prefs;
  p.set_int("Leaderboard1", 10);
  p.set_int("leaderboard1", 20);
  // The trailing space makes this a third key; case counts too, and the empty text is a valid key.
  p.set_int("Leaderboard1 ", 30);
  p.set_int("", 40);
  EXPECT_EQ(p.get_int("Leaderboard1", 0), 10);
  EXPECT_EQ(p.get_int("leaderboard1", 0), 20);
  EXPECT_EQ(p.get_int("Leaderboard1 ", 0), 30);
  EXPECT_EQ(p.get_int("", 0), 40);
  EXPECT_FALSE(p.has_key("Leaderboard"));
}

}  // namespace
}  // namespace tiltaim
