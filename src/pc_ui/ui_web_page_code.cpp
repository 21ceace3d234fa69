/*
 * Keeps a QR code of the desktop's page address up to date and paints it as triangles. on_update
 * looks at the served page and the local addresses at most once a second and stores the result in
 * address_ and code_; paint only reads code_, so drawing costs no encoding. The two members change
 * together: address_ is non-empty only when code_ came from encoding that very address.
 */
#include "pc_ui/ui_web_page_code.h"

#include <algorithm>
#include <vector>

#include "core/app_services.h"
#include "core/game_object.h"
#include "core/net/fingerprint.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "core/web_page.h"

namespace tiltaim {
namespace {

// The quiet zone a camera needs round the code, modules.
constexpr int kQuietModules = 2;
// The addresses change rarely (a network joined or left); looking costs a system call.
constexpr double kLookEveryS = 1.0;

constexpr Colour kLight{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Colour kDark{0.0f, 0.0f, 0.0f, 1.0f};

// Two triangles, a-b-c and a-c-d, share the diagonal from a to c. With min (0, 0) and side 2 the
// corners are (0, 0), (2, 0), (2, 2) and (0, 2).
void add_square(std::vector<DrawVertex>& out, Vec2 min, float side, Colour colour) {
  const Vec2 a = min, b{min.x + side, min.y}, c{min.x + side, min.y + side}, d{min.x, min.y + side};
  for (const Vec2 p : {a, b, c, a, c, d}) out.push_back({p, colour, {}});
}

}  // namespace

void UIWebPageCode::on_update() {
  const double now = game_object().runtime().time().unscaled_time_s;
  if (now < next_look_s_) return;
  next_look_s_ = now + kLookEveryS;
  const AppServices* app = platform().app;
  const std::optional<WebPage> page = app ? app->web_page() : std::nullopt;
  // Without a page the addresses are not asked for at all, which spares the system call.
  const std::vector<std::string> addresses =
      page ? app->local_addresses() : std::vector<std::string>();
  const std::string address =
      page && !addresses.empty() ? web_page_address(addresses.front(), page->port) : std::string();
  // Encoding runs only when the address differs from the one held. address_ is cleared first and
  // set again only on success, so a failed encoding is tried again at the next look.
  if (address != address_) {
    address_.clear();
    code_ = {};
    if (!address.empty() && platform().qr_encoder) {
      if (Result<QrCode> made = platform().qr_encoder->encode(address)) {
        code_ = std::move(*made);
        address_ = address;
      }
    }
  }
  // Set on every look, not only when the address changes, so a new certificate behind the same
  // address reaches the caption. A non-empty code implies that this look found a page, which is
  // why page can be dereferenced here.
  if (Text* caption = _textCertificate.get())
    caption->text = code_.size > 0
                        ? "Certificate\n" + short_fingerprint(page->certificate_fingerprint)
                        : std::string();
}

void UIWebPageCode::paint(PaintContext& context) const {
  if (code_.size == 0) return;
  const auto* rect = game_object().get_component<RectTransform>();
  if (!rect) return;
  const Rect area = rect->screen_rect();
  const int modules = code_.size + 2 * kQuietModules;
  // Whole canvas pixels per module where there is room, so the modules stay sharp edged.
  float module = std::min(area.size.x, area.size.y) / static_cast<float>(modules);
  // A 21-module code needs 25 modules with its quiet zone; in an area of 110 by 130 that gives
  // 4.4, cut to 4, so side is 100 and the margins are 5 and 15. Below one pixel the fraction
  // stays, since cutting it would give 0.
  if (module >= 1.0f) module = static_cast<float>(static_cast<int>(module));
  const float side = module * static_cast<float>(modules);
  const Vec2 origin{area.min.x + (area.size.x - side) * 0.5f,
                    area.min.y + (area.size.y - side) * 0.5f};
  std::vector<DrawVertex> triangles;
  // Six vertices per square: the background plus half as many squares as `dark` has entries. This
  // is only an estimate; the vector grows if more are needed.
  triangles.reserve(6 * (1 + code_.dark.size() / 2));
  // The light square goes first in the list so that the dark modules are drawn over it.
  add_square(triangles, origin, side, kLight);
  for (int y = 0; y < code_.size; ++y) {
    for (int x = 0; x < code_.size; ++x) {
      if (!code_.is_dark(x, y)) continue;
      // Canvas y grows upwards; the code's first row is its top.
      const Vec2 min{origin.x + (x + kQuietModules) * module,
                     origin.y + side - (y + kQuietModules + 1) * module};
      add_square(triangles, min, module, kDark);
    }
  }
  context.add_triangles(triangles, TriangleSpace::Canvas);
}

}  // namespace tiltaim
