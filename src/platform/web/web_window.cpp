/*
 * Connects the page's canvas and input queue to the program's window interface. Each frame,
 * pump_events() should come first, as it reads the canvas size and passes on the queued input;
 * draw_scene() then records the scene into a draw list, measuring text with the cached measurer,
 * and draw() replays that list as canvas calls. The list and size last painted are kept, so an
 * unchanged frame costs a comparison and no canvas calls.
 */
#include "platform/web/web_window.h"

#include <cstdlib>
#include <string>
#include <variant>

#include "core/ui/painter.h"
#include "core/ui/pictures.h"
#include "platform/web/web_imports.h"

namespace tiltaim {

namespace {

// A CSS pixel is 1/96 inch; a DPI scale of 1 is 160 dots per inch.
constexpr float kCssDpi = 96.0f;
constexpr float kReferenceDpi = 160.0f;

enum InputKind { kDown = 1, kMove = 2, kUp = 3, kKeyDown = 4, kKeyUp = 5, kHover = 6, kLeave = 7 };

// The page's key numbers (page.js) in the order of core/input.h's Key.
bool key_of(int code, Key& key) {
  // The number comes from the page, so it is checked before the cast; one outside the enum is
  // refused and key left as it was.
  if (code < 0 || code >= static_cast<int>(Key::Count)) return false;
  key = static_cast<Key>(code);
  return true;
}

// These numbers are the shape kinds the canvas function takes. An empty or unknown name gives 0.
int shape_of(const std::string& picture) {
  if (picture == pictures::kDisc) return 1;
  if (picture == pictures::kRing) return 2;
  if (picture == pictures::kRounded) return 3;
  if (picture == pictures::kTriangleRight) return 4;
  if (picture == pictures::kPause) return 5;
  return 0;
}

void draw_image(const ImageCommand& image) {
  const WindowRect& r = image.rect;
  const Colour& c = image.colour;
  const int fill = image.fill == ImageFill::Whole        ? 0
                   : image.fill == ImageFill::Horizontal ? 1
                   : image.fill == ImageFill::Vertical   ? 2
                                                         : 3;
  // Only a whole, pictureless image takes this shortcut. A partly filled one goes on to the shape
  // call with kind 0, because the plain rectangle call has no fill arguments.
  if (image.picture.empty() && fill == 0) {
    tiltaim_canvas_rect(r.x, r.y, r.w, r.h, c.r, c.g, c.b, c.a);
    return;
  }
  float x = r.x, y = r.y, w = r.w, h = r.h;
  if (image.preserve_aspect && w > 0 && h > 0) {
    // Every built-in picture is square.
    const float side = w < h ? w : h;
    // Centres the square in the rectangle: with w 100 and h 40 the side is 40, x moves right by 30
    // and y stays.
    x += (w - side) / 2;
    y += (h - side) / 2;
    w = h = side;
  }
  // A rounded panel's corner, in window pixels, is where its slices are cut.
  const float corner =
      image.border_window_px.left > 0 ? image.border_window_px.left : pictures::kRoundedCornerPx;
  // x, y, w and h describe the whole picture, not the filled part; the fill mode and amount travel
  // separately.
  tiltaim_canvas_shape(shape_of(image.picture), x, y, w, h, c.r, c.g, c.b, c.a, fill,
                       image.fill_amount, corner);
}

}  // namespace

float WebTextMeasurer::line_width_px(std::string_view utf8, float font_size_px) const {
  // The size is part of the key because the same text has another width at another size. Size 16
  // and text "5" give "16.000000|5", where the bar keeps the size's digits apart from the text's.
  std::string key = std::to_string(font_size_px);
  key += '|';
  key += utf8;
  if (const auto found = widths_.find(key); found != widths_.end()) return found->second;
  const std::string text(utf8);
  const float width = static_cast<float>(tiltaim_text_width(text.c_str(), font_size_px));
  // A page runs for hours: the cache is a frame's worth of lines, not a history.
  if (widths_.size() > 4096) widths_.clear();
  // The cache is emptied before this insertion, so the new width survives a clearing and the map
  // holds at most 4097 entries.
  widths_.emplace(std::move(key), width);
  return width;
}

WebWindow::WebWindow() {
  read_size();
}

void WebWindow::read_size() {
  int w = 0, h = 0;
  tiltaim_canvas_size(&w, &h);
  size_ = {w, h};
}

float WebWindow::dpi_scale() const {
  // A device pixel ratio of 2 gives 2 * 96 / 160 = 1.2.
  return static_cast<float>(tiltaim_device_pixel_ratio()) * kCssDpi / kReferenceDpi;
}

bool WebWindow::full_screen() const {
  return tiltaim_full_screen() != 0;
}

void WebWindow::set_full_screen(FullScreen mode) {
  tiltaim_set_full_screen(mode == FullScreen::On ? 1 : 0);
}

bool WebWindow::has_focus() const {
  return tiltaim_has_focus() != 0;
}

void WebWindow::set_title(std::string_view title) {
  const std::string text(title);
  tiltaim_set_title(text.c_str());
}

VoidResult WebWindow::save_screenshot(const std::string& png_path) {
  // The canvas keeps the last frame drawn (a frame equal to it draws nothing).
  if (draws_ == 0) return Error{"screenshot: the page has drawn no frame yet"};
  tiltaim_canvas_download(png_path.c_str());
  return {};
}

void WebWindow::pump_events(Input& input) {
  // Read before the events and the drawing, so a resized or turned page is laid out and painted at
  // its new size in this frame.
  read_size();
  int kind = 0, id = 0;
  float x = 0, y = 0;
  while (tiltaim_next_input(&kind, &id, &x, &y)) {
    const Vec2 p{x, y};
    Key key{};
    switch (kind) {
      case kDown:
        // The mouse also acts as a touch pointer. Its position is set first, so it is already
        // current when the touch is recorded; fingers leave the mouse position alone.
        if (id == kMousePointer) input.set_mouse_position(p);
        input.touch_down(p, id);
        break;
      case kMove:
        if (id == kMousePointer) input.set_mouse_position(p);
        input.touch_move(p, id);
        break;
      case kUp:
        // Only the pointer's number is passed on, so the touch ends without a new position.
        input.touch_up(id);
        break;
      case kKeyDown:
        if (key_of(id, key)) input.press_key(key);
        break;
      case kKeyUp:
        if (key_of(id, key)) input.release_key(key);
        break;
      case kHover:
        input.set_mouse_position(p);
        input.hover(p);
        break;
      case kLeave:
        input.pointer_leave();
        break;
      default:
        break;
    }
  }
}

void WebWindow::draw_scene(const Runtime& runtime) {
  paint_scene(runtime, scene_, measurer_);
  draw(scene_);
}

void WebWindow::draw(const DrawList& list) {
  const bool same_size =
      size_.width_px == drawn_size_.width_px && size_.height_px == drawn_size_.height_px;
  // The size is compared as well, because an equal list must still be repainted on a canvas whose
  // size changed.
  if (same_size && list == drawn_) return;
  tiltaim_canvas_begin(size_.width_px, size_.height_px);
  for (const DrawCommand& command : list.commands()) {
    // Commands run in list order: later ones paint over earlier ones, and a clip holds for what
    // follows until its pop.
    if (const auto* rect = std::get_if<RectCommand>(&command)) {
      const Colour& c = rect->colour;
      tiltaim_canvas_rect(rect->rect.x, rect->rect.y, rect->rect.w, rect->rect.h, c.r, c.g, c.b,
                          c.a);
    } else if (const auto* image = std::get_if<ImageCommand>(&command)) {
      draw_image(*image);
    } else if (const auto* text = std::get_if<TextCommand>(&command)) {
      const Colour& c = text->colour;
      tiltaim_canvas_text(text->text.c_str(), text->position_px.x, text->position_px.y,
                          text->font_size_px, c.r, c.g, c.b, c.a);
    } else if (const auto* clip = std::get_if<ClipPushCommand>(&command)) {
      tiltaim_canvas_clip_push(clip->rect.x, clip->rect.y, clip->rect.w, clip->rect.h);
    } else if (std::holds_alternative<ClipPopCommand>(command)) {
      tiltaim_canvas_clip_pop();
    } else if (const auto* triangles = std::get_if<TrianglesCommand>(&command)) {
      const auto v = list.vertices_of(*triangles);
      // Takes three vertices at a time and skips an incomplete rest: with 7 vertices it draws from
      // 0 and 3, and stops at 6 because 6 + 2 is not below 7.
      for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const Colour& c = v[i].colour;
        tiltaim_canvas_triangle(v[i].position_px.x, v[i].position_px.y, v[i + 1].position_px.x,
                                v[i + 1].position_px.y, v[i + 2].position_px.x,
                                v[i + 2].position_px.y, c.r, c.g, c.b, c.a);
      }
    }
  }
  // A copy is needed, since draw_scene() records the next frame into the same scene_ list that was
  // passed in here.
  drawn_ = list;
  drawn_size_ = size_;
  // Counts painted frames only, not skipped ones; save_screenshot() relies on it being 0 until
  // something was drawn.
  ++draws_;
}

}  // namespace tiltaim
