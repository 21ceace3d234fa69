#include "core/qr_code.h"

namespace tiltaim {

std::string qr_terminal_text(const QrCode& code, int quiet) {
  // Terminals are mostly light text on dark: a drawn character is a light module, so the code
  // reads as dark modules on a light ground, as a camera expects.
  const int first = -quiet;
  const int last = code.size + quiet;
  std::string text;
  for (int y = first; y < last; y += 2) {
    for (int x = first; x < last; ++x) {
      const bool top_light = !code.is_dark(x, y);
      const bool bottom_light = y + 1 < last && !code.is_dark(x, y + 1);
      if (top_light && bottom_light)
        text += "\u2588";  // full block
      else if (top_light)
        text += "\u2580";  // upper half
      else if (bottom_light)
        text += "\u2584";  // lower half
      else
        text += ' ';
    }
    text += '\n';
  }
  return text;
}

}  // namespace tiltaim
