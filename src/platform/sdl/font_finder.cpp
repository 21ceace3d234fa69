#include "platform/sdl/font_finder.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string_view>

namespace tiltaim {
namespace {

constexpr const char* kKnownPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool readable_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Fontconfig's match for the family, when the match really is that family (fontconfig answers
// with some other font rather than none).
std::string fontconfig_match(const char* family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      FcChar8* found_family = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetString(match, FC_FAMILY, 0, &found_family) == FcResultMatch &&
          std::string_view(reinterpret_cast<const char*>(found_family)) == family)
        path = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

}  // namespace

Result<std::string> find_font_file(const std::string& wanted) {
  if (!wanted.empty()) {
    if (readable_file(wanted)) return wanted;
    return Error{"font file " + wanted + " does not exist or is not a file"};
  }
  if (std::string path = fontconfig_match("DejaVu Sans"); !path.empty() && readable_file(path))
    return path;
  if (readable_file(kKnownPath)) return std::string(kKnownPath);
  return Error{
      "no font for the window's text: install the Debian package fonts-dejavu-core "
      "(apt-get install fonts-dejavu-core)"};
}

}  // namespace tiltaim
