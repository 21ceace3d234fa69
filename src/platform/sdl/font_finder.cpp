/*
 * Settles which font file to use, as a path or an error. A path from the caller is checked and
 * then taken or refused, with no fallback to another font. Without one, Windows looks in the
 * program's own folder, while other systems ask fontconfig first and then try a fixed path. Each
 * candidate must pass the same regular-file check before it is returned.
 */
#include "platform/sdl/font_finder.h"

#include <SDL.h>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/utf8_path.h"

namespace tiltaim {
namespace {

bool readable_file(const std::string& path) {
  // The file is only looked up, not opened; with the error code a failed lookup gives false
  // instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path_from_utf8(path), ec);
}

#ifdef _WIN32

// fonts\DejaVuSans.ttf in the program's folder (SDL_GetBasePath: GetModuleFileNameW's folder, in
// UTF-8, with its trailing backslash).
Result<std::string> shipped_font() {
  char* base = SDL_GetBasePath();
  const std::string folder = base ? base : "";
  SDL_free(base);
  const std::string path = folder + "fonts\\DejaVuSans.ttf";
  if (readable_file(path)) return path;
  return Error{"no font for the window's text: " + path +
               " is missing; install tiltaim again, or give a font file with --font FILE"};
}

#else

constexpr const char* kKnownPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Fontconfig's match for the family, when the match really is that family (fontconfig answers
// with some other font rather than none).
std::string fontconfig_match(const char* family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (pattern) {
    // FcFontMatch needs both substitutions done on the pattern first.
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
      // file and found_family point into the match, so path has to hold its own copy before this.
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

Result<std::string> system_font() {
  // An empty answer, or a match whose file is no longer there, leads on to the fixed path.
  if (std::string path = fontconfig_match("DejaVu Sans"); !path.empty() && readable_file(path))
    return path;
  if (readable_file(kKnownPath)) return std::string(kKnownPath);
  return Error{
      "no font for the window's text: install the Debian package fonts-dejavu-core "
      "(apt-get install fonts-dejavu-core)"};
}

#endif

}  // namespace

Result<std::string> find_font_file(const std::string& wanted) {
  if (!wanted.empty()) {
    if (readable_file(wanted)) return wanted;
    return Error{"font file " + wanted + " does not exist or is not a file"};
  }
#ifdef _WIN32
  return shipped_font();
#else
  return system_font();
#endif
}

}  // namespace tiltaim
