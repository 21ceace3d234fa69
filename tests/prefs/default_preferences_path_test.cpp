/*
 * Checks how the path of the preferences file is worked out from XDG_CONFIG_HOME, HOME and, when
 * neither is set, the user's entry in the password database. A table of environments runs through
 * one parameterized test, which sets both variables before it asks for the path. Two separate
 * tests cover the database fallback and the rule that asking for a path makes no folder.
 */
#include "platform/prefs/default_preferences_path.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "scratch_folder.h"
#include "support/scoped_environment.h"

namespace tiltaim {
namespace {

// Handles unset apart from empty: nullopt removes the variable, while "" sets it to an empty text,
// which the XdgEmpty case needs.
void set_or_unset(test::ScopedEnvironment& env, const char* name,
                  const std::optional<std::string>& value) {
  if (value)
    env.set(name, *value);
  else
    env.unset(name);
}

struct PathCase {
  const char* name;
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> home;
  const char* role;
  std::string expected;
};

// googletest finds this overload by the argument's type and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

class DefaultPreferencesPath : public testing::TestWithParam<PathCase> {};

TEST_P(DefaultPreferencesPath, FollowsTheXdgRules) {
  const PathCase& c = GetParam();
  test::ScopedEnvironment env;
  set_or_unset(env, "XDG_CONFIG_HOME", c.xdg_config_home);
  set_or_unset(env, "HOME", c.home);
  EXPECT_EQ(default_preferences_path(c.role).string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefaultPreferencesPath,
    testing::Values(
        PathCase{"XdgSet", "/cfg", "/home/ann", "desktop", "/cfg/tiltaim/desktop.prefs"},
        PathCase{"XdgUnset", std::nullopt, "/home/ann", "phone",
                 "/home/ann/.config/tiltaim/phone.prefs"},
        PathCase{"XdgEmpty", "", "/home/ann", "desktop", "/home/ann/.config/tiltaim/desktop.prefs"},
        PathCase{"XdgRelativeIsIgnored", "cfg", "/home/ann", "desktop",
                 "/home/ann/.config/tiltaim/desktop.prefs"},
        PathCase{"HomeWithTrailingSlash", std::nullopt, "/home/ann/", "desktop",
                 "/home/ann/.config/tiltaim/desktop.prefs"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(DefaultPreferencesPathWithoutHome, FallsBackToThePasswordDatabase) {
  test::ScopedEnvironment env;
  env.unset("XDG_CONFIG_HOME");
  env.unset("HOME");
  const passwd* me = ::getpwuid(::getuid());
  // The fallback can be checked just where the database gives an absolute home, so other machines
  // skip the test.
  if (!me || !me->pw_dir || me->pw_dir[0] != '/') GTEST_SKIP() << "no home in the database";
  EXPECT_EQ(default_preferences_path("desktop"),
            std::filesystem::path(me->pw_dir) / ".config/tiltaim/desktop.prefs");
}

TEST(DefaultPreferencesPathFolders, AreNotCreated) {
  ScratchFolder folder;
  test::ScopedEnvironment env;
  env.set("XDG_CONFIG_HOME", folder.path().string());
  const auto path = default_preferences_path("desktop");
  // The parent is the "tiltaim" folder inside the existing scratch folder, so its absence shows
  // that the call made nothing.
  EXPECT_EQ(path.parent_path(), folder.path() / "tiltaim");
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

}  // namespace
}  // namespace tiltaim
