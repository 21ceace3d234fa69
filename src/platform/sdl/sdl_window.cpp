#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/log.h"
#include "core/runtime.h"
#include "core/ui/painter.h"
#include "core/ui/theme.h"
#include "platform/sdl/changed_area.h"
#include "platform/sdl/font_finder.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/sdl_draw_list_renderer.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/window_size.h"
#include "platform/sdl/x11_screen.h"

namespace tiltaim {
namespace {

// Whether a read socket of `source` has input now, without waiting: on Linux its one descriptor
// (the joined transport's epoll), on Windows each socket it lists, which has no such descriptor.
bool has_input_waiting(const WaitSource& source, std::vector<WaitSocket>& sockets) {
  sockets.clear();
  source.wait_sockets(sockets);
#ifdef _WIN32
  std::vector<WSAPOLLFD> polled;
#else
  std::vector<pollfd> polled;
#endif
  polled.reserve(sockets.size());
  for (const WaitSocket& socket : sockets) {
    if (!socket.read || socket.socket < 0) continue;
#ifdef _WIN32
    polled.push_back({static_cast<SOCKET>(socket.socket), POLLRDNORM, 0});
#else
    polled.push_back({static_cast<int>(socket.socket), POLLIN, 0});
#endif
  }
  if (polled.empty()) return false;
#ifdef _WIN32
  return ::WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), 0) > 0;
#else
  return ::poll(polled.data(), polled.size(), 0) > 0;
#endif
}

std::optional<Key> key_of(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // a phone's back key
      return Key::Escape;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_r:
      return Key::R;
    case SDLK_f:
      return Key::F;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_F11:
      return Key::F11;
    default:
      return std::nullopt;
  }
}

std::optional<MouseButton> button_of(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

// The video drivers to try, from the environment, or an error when there is no display. SDL
// would otherwise fall back to its offscreen driver and draw a window nobody sees; that driver
// (or the dummy one) is used only when SDL_VIDEODRIVER asks for it.
Result<std::string> video_drivers() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (const char* chosen = SDL_getenv("SDL_VIDEODRIVER"); chosen && *chosen) return std::string();
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const char* x11 = SDL_getenv("DISPLAY");
  const char* runtime_dir = SDL_getenv("XDG_RUNTIME_DIR");
  const bool has_x11 = x11 && *x11;
  if (wayland && *wayland) {
    // A socket name is looked up in XDG_RUNTIME_DIR; without it Wayland cannot connect (and its
    // library would print a line of its own).
    if (wayland[0] == '/' || (runtime_dir && *runtime_dir))
      return std::string(has_x11 ? "wayland,x11" : "wayland");
    if (!has_x11)
      return Error{
          "no display available (WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR, where its socket "
          "is, is not)"};
  }
  if (has_x11) return std::string("x11");
  return Error{"no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
#else
  return std::string();
#endif
}

// A frame that changes more than this share of the window is drawn whole: past it, the
// rectangles' work costs more than a whole picture's.
constexpr long kMostChangedPerCent = 50;

std::string env(const char* name) {
  const char* value = SDL_getenv(name);
  return value ? value : "";
}

// The renderer `asked` means on this machine (the X server's facts when it is on one).
RendererChoice renderer_for(SdlRenderer asked, const std::optional<X11Screen>& x11) {
  if (asked == SdlRenderer::Software) return {RendererPick::Software, "asked for software", ""};
  if (asked == SdlRenderer::Accelerated)
    return {RendererPick::Accelerated, "asked for the accelerated one", ""};
  RendererFacts facts;
  facts.forced = env("TILTAIM_RENDERER");
  facts.sdl_driver = env("SDL_RENDER_DRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
  facts.linux_desktop = true;
  facts.gpu_device = gpu_device_present();
#endif
  facts.x11 = x11.has_value();
  facts.direct_rendering = x11 && x11->direct_rendering;
  return choose_renderer(facts);
}

// The X work area within display 0, when a window manager sets one.
std::optional<SDL_Rect> x11_work_area(const X11Screen& x11) {
  if (!x11.work_area) return std::nullopt;
  SDL_Rect monitor{0, 0, x11.screen.width_px, x11.screen.height_px};
  SDL_GetDisplayBounds(0, &monitor);
  const SDL_Rect area{x11.work_area->x, x11.work_area->y, x11.work_area->width_px,
                      x11.work_area->height_px};
  SDL_Rect on_monitor{};
  if (!SDL_IntersectRect(&area, &monitor, &on_monitor)) return std::nullopt;
  return on_monitor;
}

// The part of display 0 a window opened on it may take: the work area (less a title bar), else
// the monitor less a margin.
Resolution x11_usable(const X11Screen& x11, float scale) {
  SDL_Rect monitor{0, 0, x11.screen.width_px, x11.screen.height_px};
  SDL_GetDisplayBounds(0, &monitor);
  std::optional<Resolution> work;
  if (const std::optional<SDL_Rect> area = x11_work_area(x11)) work = {area->w, area->h};
  return usable_area({monitor.w, monitor.h}, work, x11.window_manager, scale);
}

// Windows leaves the scale to a program that declares itself per-monitor DPI aware (its
// manifest): the window opens at the scale of the monitor it opens on, the user's own setting
// (120 dpi is 125 %), within that monitor's work area (the taskbar left free).
Resolution windows_window_size(Resolution wanted, std::optional<WindowPosition> position) {
  int display = 0;
  if (position) {
    const SDL_Point corner{position->x, position->y};
    display = std::max(0, SDL_GetPointDisplayIndex(&corner));
  }
  float dpi = 0.0f;
  const float scale =
      SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f ? dpi / 96.0f : 1.0f;
  SDL_Rect monitor{};
  SDL_Rect work{};
  if (SDL_GetDisplayBounds(display, &monitor) != 0) return fit_window_size(wanted, scale, {});
  std::optional<Resolution> work_area;
  if (SDL_GetDisplayUsableBounds(display, &work) == 0) work_area = Resolution{work.w, work.h};
  return fit_window_size(wanted, scale,
                         usable_area({monitor.w, monitor.h}, work_area, true, scale));
}

bool on_a_phone_system() {
  const std::string platform = SDL_GetPlatform();
  return platform == "Android" || platform == "iOS";
}

}  // namespace

Result<std::unique_ptr<SdlWindow>> SdlWindow::open(const SdlWindowConfig& config) {
  Result<std::string> font = find_font_file(config.font_file);
  if (!font) return font.error();

  // The program handles Ctrl-C itself (preferences saved, connections closed); touches and the
  // mouse each come once, not also as the other; a present never waits for the display.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // What the program's manifest declares, for a program that carries none (the tests' own).
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");

  Result<std::string> drivers = video_drivers();
  if (!drivers) return drivers.error();
  if (!drivers->empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers->c_str());

  std::unique_ptr<SdlWindow> w(new SdlWindow());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* display = SDL_getenv("DISPLAY");
    return Error{std::string("no display available (SDL: ") + SDL_GetError() +
                 (display ? std::string(", DISPLAY=") + display : std::string()) + ")"};
  }
  w->video_started_ = true;

  // The asked-for size is in pixels at 96 dpi: see window_size.h. The offscreen and dummy
  // drivers (tests, screenshots) take it as given.
  Resolution size = config.size;
  std::optional<WindowPosition> position = config.position;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  std::optional<X11Screen> x11;
#ifndef _WIN32
  if (driver == "x11") x11 = read_x11_screen();
#endif
  if (x11) {
    w->resource_dpi_ = x11->resource_dpi;
    const float scale = desktop_scale(x11->resource_dpi, x11->monitor_dpi);
    size = fit_window_size(config.size, scale, x11_usable(*x11, scale));
    // Centred in the work area, its title bar included. A window manager puts the frame's
    // top-left corner where the window asks to be (SDL's centring centres the client, so a
    // window that fills the work area had its frame's bottom below it); without one the window
    // is there itself.
    if (const std::optional<SDL_Rect> area = x11_work_area(*x11); area && !position) {
      const int title =
          x11->window_manager ? static_cast<int>(std::lround(kTitleBarAllowance_px * scale)) : 0;
      position = WindowPosition{area->x + std::max(0, (area->w - size.width_px) / 2),
                                area->y + std::max(0, (area->h - title - size.height_px) / 2)};
    }
  } else if (driver == "windows") {
    size = windows_window_size(config.size, position);
  } else if (driver != "offscreen" && driver != "dummy") {
    // Wayland and macOS scale windows themselves.
    SDL_Rect usable{};
    Resolution limit{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) limit = {usable.w, usable.h};
    size = fit_window_size(config.size, 1.0f, limit);
  }

  // Without a window manager nobody carries out SDL's full-screen request: SDL then reports the
  // screen's size while the X window keeps its own, so the window covers the screen itself.
  w->without_window_manager_ = x11 && !x11->window_manager;
  const bool full_screen = config.full_screen == FullScreen::On || on_a_phone_system();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (full_screen && !w->without_window_manager_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The position is in screen pixels, as the system places windows.
  const int x = position ? position->x : SDL_WINDOWPOS_CENTERED;
  const int y = position ? position->y : SDL_WINDOWPOS_CENTERED;
  w->window_ = SDL_CreateWindow(config.title.c_str(), x, y, size.width_px, size.height_px, flags);
  if (!w->window_) return Error{std::string("cannot open a window: ") + SDL_GetError()};
  w->windowed_w_ = size.width_px;
  w->windowed_h_ = size.height_px;
  SDL_GetWindowPosition(w->window_, &w->windowed_x_, &w->windowed_y_);
  if (full_screen && w->without_window_manager_) w->cover_screen();

  const RendererChoice choice = renderer_for(config.renderer, x11);
  if (!choice.warning.empty()) log_warning(choice.warning);
  w->renderer_reason_ = choice.reason;
  const bool software =
      choice.pick == RendererPick::Software ||
      (choice.pick == RendererPick::SdlDecides && env("SDL_RENDER_DRIVER") == "software");
  // On X11 SDL would otherwise back a software window's picture with a GL texture, loading the
  // GL driver after all (a user's SDL_FRAMEBUFFER_ACCELERATION still decides). Other drivers
  // (Wayland) have no picture of their own without that texture.
  if (software && x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (choice.pick == RendererPick::Accelerated)
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
  else if (choice.pick == RendererPick::SdlDecides)
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  // Where software cannot start, whatever SDL can.
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (!w->renderer_) return Error{std::string("cannot start a renderer: ") + SDL_GetError()};
  log_info("drawing with SDL's " + w->renderer_name() + " renderer (" + choice.reason + ")");

  Result<std::unique_ptr<SdlText>> text = SdlText::open(w->renderer_, *font);
  if (!text) return text.error();
  w->text_ = std::move(*text);
  IMG_Init(IMG_INIT_PNG);
  w->pictures_ = std::make_unique<SdlPictures>(
      w->renderer_, config.assets_dir.empty() ? find_assets_dir() : config.assets_dir);
  w->drawer_ = std::make_unique<SdlDrawListRenderer>(w->renderer_, *w->text_, *w->pictures_);

#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w->window_, &info) && info.subsystem == SDL_SYSWM_X11)
    w->x11_descriptor_ = ConnectionNumber(info.info.x11.display);
#endif
  return w;
}

SdlWindow::~SdlWindow() {
  drawer_.reset();
  pictures_.reset();
  text_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_started_) {
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

Resolution SdlWindow::size_px() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

float SdlWindow::dpi_scale() const {
  float dpi = 0.0f;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) != 0 ||
      dpi <= 0.0f)
    // SDL knows no DPI on X11: the desktop's own setting, else what desktop systems assume
    // when a screen does not say.
    dpi = resource_dpi_.value_or(96.0f);
  return std::clamp(dpi / 160.0f, 0.5f, 4.0f);
}

bool SdlWindow::full_screen() const {
  return covers_screen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::set_full_screen(FullScreen mode) {
  const bool on = mode == FullScreen::On;
  if (on == full_screen()) return;
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    if (without_window_manager_)
      cover_screen();
    else
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    if (!covers_screen_) SDL_SetWindowFullscreen(window_, 0);
    covers_screen_ = false;
    SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
  }
  log_info(on ? "full screen on" : "full screen off");
  needs_drawing_ = true;
}

void SdlWindow::cover_screen() {
  // The monitor the window is on; the X server moves and resizes an unmanaged window at once,
  // and the drawing follows its configure event.
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  SDL_RaiseWindow(window_);
  covers_screen_ = true;
}

bool SdlWindow::has_focus() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlWindow::set_title(std::string_view title) {
  SDL_SetWindowTitle(window_, std::string(title).c_str());
}

int SdlWindow::dispatch() {
  // Moves what the X server sent into SDL's queue; it is handled at the next frame.
  SDL_PumpEvents();
  return 0;
}

Vec2 SdlWindow::to_drawable(float x, float y) const {
  // Mouse positions come in the system's units; the canvases are in drawable pixels.
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Resolution px = size_px();
  const float sx = w > 0 ? static_cast<float>(px.width_px) / static_cast<float>(w) : 1.0f;
  const float sy = h > 0 ? static_cast<float>(px.height_px) / static_cast<float>(h) : 1.0f;
  return {x * sx, y * sy};
}

PointerId SdlWindow::finger_pointer(long long finger, bool create) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!create) return -2;
  // The smallest id no finger down holds, so the first finger is 0 like a script's touch.
  PointerId id = 0;
  while (
      std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
    ++id;
  fingers_[finger] = id;
  return id;
}

void SdlWindow::pump_events(Input& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        close_requested_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            close_requested_ = true;
            break;
          case SDL_WINDOWEVENT_LEAVE:
            input.pointer_leave();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            needs_drawing_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) break;
        if (const std::optional<Key> key = key_of(e.key.keysym.sym))
          e.type == SDL_KEYDOWN ? input.press_key(*key) : input.release_key(*key);
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const Vec2 p = to_drawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        input.set_mouse_position(p);
        if (left_button_down_)
          input.touch_move(p, kMousePointer);
        else
          input.hover(p);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const std::optional<MouseButton> button = button_of(e.button.button);
        if (!button) break;
        const Vec2 p = to_drawable(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        input.set_mouse_position(p);
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        down ? input.press_mouse_button(*button) : input.release_mouse_button(*button);
        if (*button == MouseButton::Left && down != left_button_down_) {
          left_button_down_ = down;
          down ? input.touch_down(p, kMousePointer) : input.touch_up(kMousePointer);
        }
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Resolution px = size_px();
        const Vec2 p{e.tfinger.x * static_cast<float>(px.width_px),
                     e.tfinger.y * static_cast<float>(px.height_px)};
        const PointerId id = finger_pointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) {
          input.touch_down(p, id);
        } else if (e.type == SDL_FINGERMOTION) {
          input.touch_move(p, id);
        } else {
          input.touch_up(id);
          fingers_.erase(e.tfinger.fingerId);
        }
        break;
      }
      default:
        break;
    }
  }
}

bool SdlWindow::draw_scene(const Runtime& runtime) {
  paint_scene(runtime, scene_, *text_);
  return draw(scene_);
}

void SdlWindow::draw_after_each_frame(Runtime& runtime, const WaitSource* urgent) {
  runtime.add_post_update_hook([this, &runtime, urgent] {
    if (urgent && deferred_frames_ < kMaxDeferredFrames &&
        has_input_waiting(*urgent, urgent_sockets_)) {
      ++deferred_frames_;
      return;
    }
    deferred_frames_ = 0;
    draw_scene(runtime);
  });
}

bool SdlWindow::draw(const DrawList& list) {
  if (!needs_drawing_ && list == presented_) return false;
  const Resolution px = size_px();
  // A window resized since (its size-changed event not yet taken) has a new picture to fill.
  const bool same_size =
      px.width_px == presented_size_.width_px && px.height_px == presented_size_.height_px;
  if (!needs_drawing_ && same_size && keeps_its_pixels()) {
    const std::vector<PixelRect> areas = changed_areas(presented_, list, *text_, px);
    long changed = 0;
    for (const PixelRect& a : areas) changed += a.area();
    const long whole = static_cast<long>(px.width_px) * px.height_px;
    if (changed * 100 <= whole * kMostChangedPerCent) {
      redraw_areas(list, areas);
      return true;
    }
  }
  redraw(list);
  return true;
}

void SdlWindow::redraw(const DrawList& list) {
  render(list);
  SDL_RenderPresent(renderer_);
  presented_ = list;
  presented_size_ = size_px();
  needs_drawing_ = false;
  ++presents_;
}

bool SdlWindow::keeps_its_pixels() const {
  if (!drawer_->software()) return false;
  // The renderer draws into the window's own surface, pixel for pixel.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Resolution px = size_px();
  return px.width_px == w && px.height_px == h;
}

void SdlWindow::redraw_areas(const DrawList& list, const std::vector<PixelRect>& areas) {
  std::vector<SDL_Rect> rects;
  for (const PixelRect& a : areas) {
    const SDL_Rect r{a.x, a.y, a.w, a.h};
    drawer_->draw(list, theme::kBackground, &r);
    rects.push_back(r);
    partial_pixels_ += a.area();
  }
  text_->end_frame();
  // What SDL_RenderPresent does on the software renderer, for these rectangles only.
  SDL_RenderFlush(renderer_);
  if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  presented_ = list;
  ++presents_;
  ++partial_presents_;
}

void SdlWindow::render(const DrawList& list) {
  drawer_->draw(list, theme::kBackground);
  text_->end_frame();
}

VoidResult SdlWindow::save_screenshot(const std::string& png_path) {
  // After a present the back buffer holds nothing defined: draw the frame shown again.
  drawer_->draw(presented_, theme::kBackground);
  const Resolution px = size_px();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, px.width_px, px.height_px, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return Error{std::string("screenshot: out of memory: ") + SDL_GetError()};
  VoidResult result;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                           surface->pitch) != 0)
    result = Error{std::string("screenshot: cannot read the window's pixels: ") + SDL_GetError()};
  else if (IMG_SavePNG(surface, png_path.c_str()) != 0)
    result = Error{"screenshot: cannot write " + png_path + ": " + IMG_GetError()};
  SDL_FreeSurface(surface);
  return result;
}

TextMeasurer& SdlWindow::text_measurer() {
  return *text_;
}

long SdlWindow::rendered_text_lines() const {
  return text_->rendered_lines();
}

std::string SdlWindow::renderer_name() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
  return info.name;
}

}  // namespace tiltaim
