// Finding the window's font: a file the user gives is checked, DejaVu Sans comes through
// fontconfig, and without fontconfig's help from the path Debian installs it to.
#include "platform/sdl/font_finder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/process.h"

namespace tiltaim {
namespace {

constexpr const char* kDebianPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontFinder, AGivenFileIsCheckedAndNamedInTheError) {
  test::TempDir dir;
  const auto font = dir.write("mine.ttf", "not really a font, but a file");
  const Result<std::string> given = find_font_file(font.string());
  ASSERT_TRUE(given) << given.message();
  EXPECT_EQ(*given, font.string());
  for (const std::string& bad : {(dir / "missing.ttf").string(), dir.path().string()}) {
    SCOPED_TRACE(bad);
    const Result<std::string> found = find_font_file(bad);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.message(), "font file " + bad + " does not exist or is not a file");
  }
}

TEST(FontFinder, DejaVuSansThroughFontconfigElseAtDebiansPath) {
  if (!std::filesystem::exists(kDebianPath))
    GTEST_SKIP() << "fonts-dejavu-core is not installed (apt-get install fonts-dejavu-core)";
  const Result<std::string> found = find_font_file();
  ASSERT_TRUE(found) << found.message();
  EXPECT_NE(found->find("DejaVuSans.ttf"), std::string::npos) << *found;

  // A fontconfig that knows no fonts at all.
  test::TempDir dir;
  const auto config =
      dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
  const Result<std::string> fallback = find_font_file();
  before ? ::setenv("FONTCONFIG_FILE", saved.c_str(), 1) : ::unsetenv("FONTCONFIG_FILE");
  ASSERT_TRUE(fallback) << fallback.message();
  EXPECT_EQ(*fallback, kDebianPath);
}

}  // namespace
}  // namespace tiltaim
