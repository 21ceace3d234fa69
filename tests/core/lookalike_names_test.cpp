// Names that mix scripts, and names that read like another.

#include "core/lookalike_names.h"

#include <gtest/gtest.h>

namespace tiltaim {
namespace {

TEST(LookalikeNames, MixedScriptsAreTheLettersOfMoreThanOneScript) {
  const struct {
    const char* name;
    bool mixed;
  } cases[] = {
      {"vm", false},
      {"Büro-PC 2", false},                                // Latin-1 letters, digits, punctuation
      {"\xD0\x9E\xD1\x84\xD0\xB8\xD1\x81", false},         // "Офис", all Cyrillic
      {"v\xD0\xBC", true},                                 // Latin v, Cyrillic м
      {"\xCE\xB1lpha", true},                              // Greek α among Latin
      {"PC \xE4\xBC\x9A\xE8\xAD\xB0\xE5\xAE\xA4", false},  // Latin with Han: "PC 会議室"
      {"\xE3\x81\x82\xE4\xBC\x9A", false},                 // hiragana with Han
      {"\xD0\x9F\xD0\x9A \xE4\xBC\x9A", true},             // Cyrillic with Han
      {"\xF0\x9F\x92\xBB vm", false},                      // an emoji counts for no script
      {"a\xD8\x9B"
       "b",
       false},                   // the Arabic semicolon belongs to no one script
      {"\xEF\xBD\x96m", false},  // fullwidth v with m: both Latin
  };
  for (const auto& c : cases) EXPECT_EQ(mixes_scripts(c.name), c.mixed) << c.name;
}

TEST(LookalikeNames, LookAlikesShareASkeletonAndCaseStillCounts) {
  const struct {
    const char* a;
    const char* b;
    bool alike;
  } cases[] = {
      {"vm", "v\xD0\xBC", true},  // Cyrillic м
      {"Office",
       "\xD0\x9E"
       "ffice",
       true},                                              // Cyrillic О
      {"Office", "0ffice", true},                          // digit zero
      {"lab", "1ab", true},                                // digit one
      {"lab", "Iab", true},                                // capital I
      {"apex", "\xD0\xB0\xD1\x80\xD0\xB5\xD1\x85", true},  // all Cyrillic "арех"
      {"KOMA", "\xCE\x9A\xCE\x9F\xCE\x9C\xCE\x91", true},  // all Greek "ΚΟΜΑ"
      {"vm", "\xEF\xBD\x96\xEF\xBD\x8D", true},            // fullwidth "ｖｍ"
      {"vm", "vm", false},                                 // the same name is not a look-alike
      {"vm", "VM", false},
      {"vm", "vn", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(look_alike(c.a, c.b), c.alike) << c.a << " / " << c.b;
    EXPECT_EQ(look_alike(c.b, c.a), c.alike) << c.b << " / " << c.a;
  }
  EXPECT_EQ(lookalike_skeleton("v\xD0\xBC 0"), "vm O");
  EXPECT_EQ(lookalike_skeleton("a\xFF"
                               "b"),
            "a\xFF"
            "b")
      << "damaged bytes stay";
}

}  // namespace
}  // namespace tiltaim
