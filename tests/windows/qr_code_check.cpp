// Runs under Wine (or on Windows): the page's QR code from the Windows build's libqrencode is
// module for module the one the Linux build draws for the same address, which a camera reads
// back there (tests/qrencode). Exit code 0 when every check holds; each failure is printed.
#include <cstdint>
#include <string>

#include "check_support.h"
#include "platform/qrencode/qrencode_encoder.h"

using namespace tiltaim;
using tiltaim::checks::check;

int main() {
  const Result<QrCode> code = QrencodeEncoder().encode("https://192.168.1.20:7778/");
  check(static_cast<bool>(code), "an address encodes as a QR code");
  if (!code) return checks::result();
  // FNV-1a of the modules row by row (1 dark, 0 light), as the Linux build makes them.
  std::uint64_t digest = 1469598103934665603ull;
  for (std::uint8_t dark : code->dark) {
    digest ^= dark ? 1u : 0u;
    digest *= 1099511628211ull;
  }
  check(code->size == 25,
        "a version 2 code, 25 modules a side (" + std::to_string(code->size) + ")");
  check(digest == 0xcb01cb33632e1fc3ull, "the same modules as the Linux build's");
  check(!QrencodeEncoder().encode(std::string(4000, 'a')),
        "an address too long for any QR code is refused");
  return checks::result();
}
