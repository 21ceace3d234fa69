// The card's QR code of the page for phones in a browser: a camera reads the page's address from
// what the desktop draws, and the certificate's fingerprint stands under it.

#include <cstdlib>
#include <fstream>
#include <variant>

#include "core/ui/painter.h"
#include "core/ui/text.h"
#include "desktop_app_fixture.h"
#include "pc_ui/ui_web_page_code.h"
#include "platform/qrencode/qrencode_encoder.h"
#include "support/process.h"

namespace tiltaim::test {
namespace {

// Boots the desktop with a working QR encoder, paints the code's triangles from the scene's draw
// list into a grey picture and lets an outside barcode reader turn that back into text. The tests
// set the served page and the local addresses in app_, run frames so that the card can follow, and
// then check the certificate line, the number of squares drawn and, where the reader is installed,
// the text it read.
class WebPageCodeTest : public DesktopApp {
 protected:
  void SetUp() override {
    platform().qr_encoder = &encoder_;
    boot_desktop();
  }
  // encoder_ is destroyed before the base fixture, so the platform must let go of its pointer
  // here.
  void TearDown() override { platform().qr_encoder = nullptr; }

  UIWebPageCode* code() {
    for (const auto& root : runtime().roots())
      if (GameObject* found = root->find_descendant("WebPageCode"))
        return found->get_component<UIWebPageCode>();
    return nullptr;
  }
  // What the frame drew of the code: its squares, rasterised at one pixel per window pixel into
  // a grey picture a camera would see (white outside it too).
  std::string picture_of_code(int& squares) {
    DrawList list;
    paint_scene(runtime(), list);
    // The picture's header below repeats these two numbers as text, so they must change together.
    const int width = 1280, height = 720;
    std::vector<std::uint8_t> grey(width * height, 255);
    // Starts again at zero in each call, so a caller can reuse one variable for several pictures.
    squares = 0;
    for (const DrawCommand& command : list.commands()) {
      const auto* triangles = std::get_if<TrianglesCommand>(&command);
      if (!triangles) continue;
      const auto vertices = list.vertices_of(*triangles);
      // Six vertices, two triangles, make one square; an incomplete group at the end is left out.
      // The smallest and largest coordinates give its edges whatever order the corners come in.
      for (std::size_t i = 0; i + 6 <= vertices.size(); i += 6) {
        float x0 = vertices[i].position_px.x, x1 = x0, y0 = vertices[i].position_px.y, y1 = y0;
        for (std::size_t k = i; k < i + 6; ++k) {
          x0 = std::min(x0, vertices[k].position_px.x);
          x1 = std::max(x1, vertices[k].position_px.x);
          y0 = std::min(y0, vertices[k].position_px.y);
          y1 = std::max(y1, vertices[k].position_px.y);
        }
        const std::uint8_t shade = vertices[i].colour.r > 0.5f ? 255 : 0;
        // Edges are rounded to the nearest pixel and the far one is excluded, so squares that
        // share an edge neither overlap nor leave a gap. A square from 10.4 to 13.6 fills pixels
        // 10 to 13. Clamping keeps the writes inside the picture.
        for (int y = std::max(0, int(y0 + 0.5f)); y < std::min(height, int(y1 + 0.5f)); ++y)
          for (int x = std::max(0, int(x0 + 0.5f)); x < std::min(width, int(x1 + 0.5f)); ++x)
            grey[y * width + x] = shade;
        ++squares;
      }
    }
    std::string pgm = "P5\n1280 720\n255\n";
    pgm.append(reinterpret_cast<const char*>(grey.data()), grey.size());
    return pgm;
  }

  QrencodeEncoder encoder_;
};

TEST_F(WebPageCodeTest, ACameraReadsThePagesAddressFromTheCardAndTheCertificateStandsUnderIt) {
  app_.addresses = {"192.168.1.20", "10.0.0.3"};
  // Eight digits replace eight, so the fingerprint stays 64 long; its first sixteen, in groups of
  // four, are the line expected below.
  app_.page = WebPage{7778, std::string(64, 'a').replace(0, 8, "3f2a91bc"), true};
  frames(60);
  ASSERT_NE(code(), nullptr);
  EXPECT_EQ(code()->address(), "https://192.168.1.20:7778/") << "the first local address";
  EXPECT_EQ(code()->_textCertificate->text, "Certificate\n3f2a 91bc aaaa aaaa");
  int squares = 0;
  const std::string picture = picture_of_code(squares);
  EXPECT_GT(squares, 100);
  // Without the reader the test is skipped on a developer's machine but fails where CI is set, so
  // the reading cannot silently drop out there. The checks above have run either way.
  if (std::system("command -v zbarimg > /dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "zbarimg is missing; ./run.sh test installs zbar-tools";
    GTEST_SKIP() << "zbarimg is not installed (apt-get install zbar-tools)";
  }
  TempDir dir;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // reader opens it.
  std::ofstream(dir / "card.pgm", std::ios::binary) << picture;
  const std::string command = "zbarimg --quiet --raw " + (dir / "card.pgm").string() + " > " +
                              (dir / "read.txt").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file(dir / "read.txt"), "https://192.168.1.20:7778/\n");
}

TEST_F(WebPageCodeTest, NoPageOrNoNetworkDrawsNoCode) {
  frames(60);
  int squares = 0;
  picture_of_code(squares);
  EXPECT_EQ(squares, 0) << "no page served";
  app_.page = WebPage{7778, std::string(64, 'b'), true};
  app_.addresses.clear();
  frames(60);
  picture_of_code(squares);
  EXPECT_EQ(squares, 0) << "on no local network there is no address to open";
  EXPECT_EQ(code()->_textCertificate->text, "");
  app_.addresses = {"192.168.1.20"};
  frames(60);
  picture_of_code(squares);
  EXPECT_GT(squares, 0) << "a network joined later shows the code";
}

}  // namespace
}  // namespace tiltaim::test
