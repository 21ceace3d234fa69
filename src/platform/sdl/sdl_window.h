#pragma once
// The application window on SDL2: one window per process, drawn with SDL_Renderer.
// Supports: a resizable window of a given size in pixels at 96 dpi, made larger on a
// high-density X11 desktop and smaller to fit the screen (window_size.h), high-density screens
// (the drawable size in physical pixels is what the canvases get), full screen on the desktop (off
// again brings back the windowed size and position; on an X server without a window manager the
// window covers its monitor itself), the GPU renderer where a GPU can draw and
// SDL's software renderer elsewhere (renderer_choice.h), never waiting for the display's refresh
// (a present cannot hold back the network wait); input into the input model: keys, the mouse
// (the left button also as a touch), touches by finger, leaving the window; the close button as
// a close request; screenshots as PNG. A frame whose draw list equals the last one presented
// presents nothing (unless the window was uncovered or resized); on the software renderer, whose
// picture stays in the window's memory between frames, a frame that changes a small part of the
// list redraws and sends to the display only the rectangles that changed (changed_area.h). As a
// source of the frame loop's wait it wakes it for X11 events.
// Does not: several windows, text input, the mouse wheel, game controllers, waking the wait for
// window events on video drivers other than X11 (they are taken at the next frame).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/result.h"
#include "core/ui/draw_list.h"
#include "core/wait_source.h"
#include "core/window.h"

struct SDL_Window;
struct SDL_Renderer;

namespace tiltaim {

class Runtime;
struct PixelRect;
class SdlDrawListRenderer;
class SdlPictures;
class SdlText;
class TextMeasurer;

enum class SdlRenderer {
  Automatic,    // as renderer_choice.h picks: the GPU's where one can draw, else software
  Accelerated,  // the system's GPU renderer (OpenGL on Mesa's rasteriser too), else software
  Software      // SDL's software renderer, no GL loaded
};

struct SdlWindowConfig {
  std::string title = "tiltaim";
  Resolution size{1280, 720};              // pixels at 96 dpi: see window_size.h
  std::optional<WindowPosition> position;  // its top-left corner, screen pixels; not set: centred
  FullScreen full_screen = FullScreen::Off;
  SdlRenderer renderer = SdlRenderer::Automatic;
  std::string font_file;   // empty: DejaVu Sans (fontconfig or Debian's path)
  std::string assets_dir;  // where picture files are; empty: find_assets_dir()
};

class SdlWindow final : public Window, public WaitSource {
 public:
  // Starts SDL's video and opens the window. The error is one line: no display (SDL's reason),
  // no font, a renderer that cannot start.
  static Result<std::unique_ptr<SdlWindow>> open(const SdlWindowConfig& config);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // --- Window ---
  Resolution size_px() const override;
  float dpi_scale() const override;
  bool full_screen() const override;
  void set_full_screen(FullScreen mode) override;
  bool close_requested() const override { return close_requested_; }
  bool has_focus() const override;
  void set_title(std::string_view title) override;
  VoidResult save_screenshot(const std::string& png_path) override;

  // --- WaitSource: the X11 connection, drained into SDL's queue ---
  int wait_descriptor() const override { return x11_descriptor_; }
  int dispatch() override;

  // --- per frame ---
  // Feeds the window's events since the last call into `input` (before the input begins its
  // frame).
  void pump_events(Input& input);
  // Records the scene's draw list and presents it when it differs from the last one presented
  // (or the window needs drawing again). Returns whether it presented.
  bool draw_scene(const Runtime& runtime);
  // Draws the scene after every frame of `runtime` (a post-update hook: install it after the
  // network's, so a frame's messages are sent before it draws). While `urgent` has input
  // waiting (a position arrived during the frame), the drawing waits for a later frame, at most
  // kMaxDeferredFrames in a row, so drawing never delays a message that is already here.
  static constexpr int kMaxDeferredFrames = 3;
  void draw_after_each_frame(Runtime& runtime, const WaitSource* urgent);
  // The same for a list recorded elsewhere (benchmarks, tests).
  bool draw(const DrawList& list);
  // Draws and presents `list` without the unchanged-frame check (benchmarks).
  void redraw(const DrawList& list);

  TextMeasurer& text_measurer();
  const DrawList& last_presented() const { return presented_; }
  long presents() const { return presents_; }
  // Presents that redrew and sent only the changed rectangles, and their pixels in all.
  long partial_presents() const { return partial_presents_; }
  long partial_pixels() const { return partial_pixels_; }
  long rendered_text_lines() const;
  std::string renderer_name() const;
  // Why the renderer was picked (renderer_choice.h), for the log and benchmarks.
  const std::string& renderer_reason() const { return renderer_reason_; }

 private:
  SdlWindow() = default;
  Vec2 to_drawable(float x, float y) const;
  void render(const DrawList& list);
  // Whether a frame may redraw parts of the window: its pixels stay in its own memory.
  bool keeps_its_pixels() const;
  // Draws `list` within `areas` and sends those to the display.
  void redraw_areas(const DrawList& list, const std::vector<PixelRect>& areas);
  PointerId finger_pointer(long long finger, bool create);
  // Full screen where no window manager carries SDL's request out: the window moves and grows
  // to its monitor's bounds itself.
  void cover_screen();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlText> text_;
  std::unique_ptr<SdlPictures> pictures_;
  std::unique_ptr<SdlDrawListRenderer> drawer_;
  bool video_started_ = false;
  std::optional<float> resource_dpi_;  // X11's Xft.dpi, read when the window opens
  int x11_descriptor_ = -1;
  bool close_requested_ = false;
  bool needs_drawing_ = true;
  bool left_button_down_ = false;
  bool without_window_manager_ = false;  // an X server where no window manager runs
  bool covers_screen_ = false;           // full screen by cover_screen()
  // The windowed place, kept while full screen.
  int windowed_x_ = 0, windowed_y_ = 0, windowed_w_ = 0, windowed_h_ = 0;
  std::map<long long, PointerId> fingers_;  // SDL finger id -> pointer id, while down
  DrawList scene_;
  DrawList presented_;
  Resolution presented_size_;  // the drawable's size when presented_ was drawn whole
  long presents_ = 0;
  long partial_presents_ = 0;
  long partial_pixels_ = 0;
  std::string renderer_reason_;
  int deferred_frames_ = 0;
  std::vector<WaitSocket> urgent_sockets_;  // the urgent source's, listed anew each frame
};

}  // namespace tiltaim
