#pragma once
// Finds the font file the window draws its text with: the sans-serif of fonts-dejavu-core,
// through fontconfig, else at the path Debian installs it to.
// Supports: a file given by the user (checked), fontconfig's best match for "DejaVu Sans" when it
// is that family, the known path. Does not: choose a font per language or script.

#include <string>

#include "core/result.h"

namespace tiltaim {

// `wanted`: a font file to use instead (empty: find DejaVu Sans). The error says which package
// to install.
Result<std::string> find_font_file(const std::string& wanted = {});

}  // namespace tiltaim
