#pragma once
// The page's window: the canvas that fills the browser's viewport, drawn with Canvas 2D.
// Supports: the draw list's rectangles, clips, text (DejaVu Sans, which the page loads before
// the program starts, so measuring and drawing use the same font), the built-in pictures of
// core/ui/pictures.h drawn as paths, triangles (each in its first vertex's colour); the device
// pixel ratio as the DPI scale and the canvas in device pixels; resizes and turns (the size is
// read every frame); full screen on request; pointer events (every finger its own pointer, the
// mouse as kMousePointer), the browser's back as the Escape key and the keyboard's arrows, Home,
// Shift and Escape; a frame whose list equals the last one drawn draws nothing; a screenshot is
// the canvas offered as a PNG download under the file name given (a page writes no files).
// Does not: picture files (none of the phone's screens uses one; they draw as rectangles),
// per-vertex colours.

#include <string>
#include <unordered_map>

#include "core/input.h"
#include "core/ui/draw_list.h"
#include "core/ui/text_measurer.h"
#include "core/window.h"

namespace tiltaim {

class Runtime;

class WebTextMeasurer final : public TextMeasurer {
 public:
  float line_width_px(std::string_view utf8, float font_size_px) const override;
  // DejaVu Sans' ascent plus descent, as the native text backend spaces lines.
  float line_height_px(float font_size_px) const override { return font_size_px * 1.17f; }

 private:
  // Widths by size and text: the same lines are measured every frame.
  mutable std::unordered_map<std::string, float> widths_;
};

class WebWindow final : public Window {
 public:
  WebWindow();

  Resolution size_px() const override { return size_; }
  float dpi_scale() const override;
  bool full_screen() const override;
  void set_full_screen(FullScreen mode) override;
  bool close_requested() const override { return false; }
  bool has_focus() const override;
  void set_title(std::string_view title) override;
  // Offers the canvas as a download named after `png_path`'s last part.
  VoidResult save_screenshot(const std::string& png_path) override;

  // Feeds the page's input events since the last call into `input` and reads the canvas' size.
  void pump_events(Input& input);
  // Records the scene's draw list and draws it when it differs from the last one drawn.
  void draw_scene(const Runtime& runtime);
  void draw(const DrawList& list);

  TextMeasurer& text_measurer() { return measurer_; }
  long draws() const { return draws_; }

 private:
  void read_size();

  Resolution size_;
  WebTextMeasurer measurer_;
  DrawList scene_;
  DrawList drawn_;
  Resolution drawn_size_;
  long draws_ = 0;
};

}  // namespace tiltaim
