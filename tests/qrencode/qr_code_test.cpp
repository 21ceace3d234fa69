// The page's QR code: a phone's camera must read the address back, from the code the encoder
// makes and from the text the terminal prints.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/qr_code.h"
#include "platform/qrencode/qrencode_encoder.h"
#include "support/process.h"

namespace tiltaim {
namespace {

// The modules back from the terminal text: each character holds two rows (full block both
// light, upper half top light, lower half bottom light, space both dark).
std::vector<std::vector<bool>> light_modules(const std::string& text) {
  std::vector<std::vector<bool>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    std::vector<bool> top, bottom;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        top.push_back(false);
        bottom.push_back(false);
        ++i;
        continue;
      }
      const std::string glyph = line.substr(i, 3);
      top.push_back(glyph == "\u2588" || glyph == "\u2580");
      bottom.push_back(glyph == "\u2588" || glyph == "\u2584");
      i += 3;
    }
    rows.push_back(top);
    rows.push_back(bottom);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

TEST(QrCode, TheTerminalTextHoldsEveryModuleInsideItsQuietZone) {
  const Result<QrCode> code = QrencodeEncoder().encode("https://192.168.1.20:7778/");
  ASSERT_TRUE(code);
  EXPECT_LE(code->size, 29) << "a small version, easy to read across a desk";
  const int quiet = 2;
  const auto rows = light_modules(qr_terminal_text(*code, quiet));
  ASSERT_GE(rows.size(), static_cast<std::size_t>(code->size + 2 * quiet));
  for (int y = -quiet; y < code->size + quiet; ++y) {
    const auto& row = rows.at(y + quiet);
    ASSERT_EQ(row.size(), static_cast<std::size_t>(code->size + 2 * quiet));
    for (int x = -quiet; x < code->size + quiet; ++x)
      EXPECT_EQ(row[x + quiet], !code->is_dark(x, y)) << x << "," << y;
  }
}

TEST(QrCode, ACameraReadsTheAddressBack) {
  const std::string address = "https://10.0.0.7:7778/";
  const Result<QrCode> code = QrencodeEncoder().encode(address);
  ASSERT_TRUE(code);
  if (std::system("command -v zbarimg > /dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "zbarimg is missing; ./run.sh test installs zbar-tools";
    GTEST_SKIP() << "zbarimg is not installed (apt-get install zbar-tools)";
  }
  // The code as a camera would see it: 8 pixels a module, a quiet zone of 4.
  test::TempDir dir;
  const int scale = 8, quiet = 4, side = (code->size + 2 * quiet) * scale;
  std::ofstream picture(dir / "code.pgm");
  picture << "P2\n" << side << " " << side << "\n1\n";
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      picture << (code->is_dark(x / scale - quiet, y / scale - quiet) ? "0 " : "1 ");
    picture << "\n";
  }
  picture.close();
  const std::string command = "zbarimg --quiet --raw " + (dir / "code.pgm").string() + " > " +
                              (dir / "read.txt").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(test::read_file(dir / "read.txt"), address + "\n");
}

}  // namespace
}  // namespace tiltaim
