#pragma once
// A QR code as a square of modules, for a phone's camera to open the desktop's page: the desktop
// draws it on its card and prints it on its terminal. Encoding is a backend's
// (platform/qrencode); drawing and printing are the features'.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tiltaim {

struct QrCode {
  int size = 0;                    // modules per side, without the quiet zone
  std::vector<std::uint8_t> dark;  // size * size, row by row: 1 dark, 0 light
  bool is_dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < size && y < size && dark[y * size + x] != 0;
  }
};

class QrEncoder {
 public:
  virtual ~QrEncoder() = default;
  // Byte mode, the lowest version that holds `text` at error correction level M.
  virtual Result<QrCode> encode(std::string_view text) const = 0;
};

// The code as text for a terminal: two module rows per line with the half-block characters, a
// quiet zone of `quiet` modules round it, dark on a light terminal background inverted so that
// a phone reads it on a dark one too (light modules are drawn, dark ones are blank).
std::string qr_terminal_text(const QrCode& code, int quiet = 2);

}  // namespace tiltaim
