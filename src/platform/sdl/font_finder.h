#pragma once
// Finds the font file the window draws its text with: DejaVu Sans. On Linux, the sans-serif of
// fonts-dejavu-core through fontconfig, else at the path Debian installs it to; on Windows, the
// copy shipped in fonts\ beside the program (the system has no DejaVu, and its own fonts measure
// text differently from the screens' layout).
// Supports: a file given by the user (checked), fontconfig's best match for "DejaVu Sans" when it
// is that family, the known path, the program's own fonts folder. Does not: choose a font per
// language or script.

#include <string>

#include "core/result.h"

namespace tiltaim {

// `wanted`: a font file to use instead (empty: find DejaVu Sans). The error says which package
// to install, or which file the program's folder lacks. Paths are UTF-8.
Result<std::string> find_font_file(const std::string& wanted = {});

}  // namespace tiltaim
