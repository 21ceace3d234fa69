#pragma once
// What one frame of a window shows, as a flat list of commands in paint order: the widget tree
// records it (painter.h), a drawing backend turns each command into renderer calls and nothing
// else, and a test reads it instead of pixels.
//
// Every position is in window pixels (origin top-left, y down), already converted from canvas
// pixels; colours are the widgets' shown colours (tints applied), channels possibly above 1
// (clamp when drawing). Pictures are named, not loaded: the backend resolves names to its
// textures. A clip applies to the commands after its push until the matching pop, and a pushed
// clip is already the overlap with the enclosing one.
//
// A run of commands may be marked as the list's static layer: what its producer expects to look
// the same frame after frame (the world's background and the room it is seen in). The commands
// are in the list like any others and say exactly what is drawn; the mark only lets a backend
// keep their picture and, while they are unchanged, draw it again with one copy.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/colour.h"
#include "core/ui/canvas_transform.h"
#include "core/ui/image.h"

namespace tiltaim {

struct DrawVertex {
  Vec2 position_px;  // window pixels
  Colour colour;
  Vec2 uv;  // texture coordinates, 0..1 across the picture (ignored without a picture)

  friend constexpr bool operator==(const DrawVertex&, const DrawVertex&) = default;
};

struct RectCommand {
  WindowRect rect;
  Colour colour;
  friend bool operator==(const RectCommand&, const RectCommand&) = default;
};

struct ImageCommand {
  WindowRect rect;
  Colour colour;
  std::string picture;  // empty: a plain rectangle of the colour
  ImageFill fill = ImageFill::Whole;
  float fill_amount = 1.0f;  // 0..1 of the fill
  bool preserve_aspect = false;
  SliceBorder border_window_px;   // where the slices are cut on the window
  SliceBorder border_picture_px;  // where the slices are cut on the picture
  friend bool operator==(const ImageCommand&, const ImageCommand&) = default;
};

// One line of text; its box's top-left corner at `position_px`, its glyphs `font_size_px` high.
struct TextCommand {
  Vec2 position_px;
  std::string text;            // UTF-8, no line breaks
  float font_size_px = 14.0f;  // window pixels
  Colour colour;
  friend bool operator==(const TextCommand&, const TextCommand&) = default;
};

struct ClipPushCommand {
  WindowRect rect;
  friend bool operator==(const ClipPushCommand&, const ClipPushCommand&) = default;
};
struct ClipPopCommand {
  friend bool operator==(const ClipPopCommand&, const ClipPopCommand&) = default;
};

// A list of triangles (three vertices each) from the list's vertex store, drawn as given: the
// producer sorts them back to front.
struct TrianglesCommand {
  std::uint32_t first_vertex = 0;
  std::uint32_t vertex_count = 0;
  std::string picture;  // empty: the vertex colours alone
  friend bool operator==(const TrianglesCommand&, const TrianglesCommand&) = default;
};

// Commands [first, first + count) of a list.
struct CommandRange {
  size_t first = 0;
  size_t count = 0;
  friend bool operator==(const CommandRange&, const CommandRange&) = default;
};

using DrawCommand = std::variant<RectCommand, ImageCommand, TextCommand, ClipPushCommand,
                                 ClipPopCommand, TrianglesCommand>;

class DrawList {
 public:
  // Empties the list, keeping its memory for the next frame.
  void clear();

  void add_rect(const WindowRect& rect, Colour colour);
  void add_image(ImageCommand image);
  void add_text(TextCommand text);
  // Pushes the overlap of `rect` with the clip in force.
  void push_clip(const WindowRect& rect);
  // NOTE: a pop without a push is a programmer error (asserts, then does nothing).
  void pop_clip();
  // Copies `vertices` (window pixels; a multiple of three) into the store.
  void add_triangles(std::span<const DrawVertex> vertices, std::string_view picture = {});

  // The commands added between these two form the static layer (one per list, not inside a
  // clip). NOTE: a second layer, or an end without a begin, is a programmer error (asserts, then
  // is ignored).
  void begin_static_layer();
  void end_static_layer();
  // The static layer's commands; count 0 when the list has none.
  CommandRange static_layer() const { return static_layer_; }

  const std::vector<DrawCommand>& commands() const { return commands_; }
  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  std::span<const DrawVertex> vertices_of(const TrianglesCommand& triangles) const;
  // The clips pushed and not yet popped.
  size_t clip_depth() const { return clips_.size(); }

  // --- reading, for tests and tools ---
  // The first text command showing exactly `text`, or nullptr.
  const TextCommand* find_text(std::string_view text) const;
  // Every text command's text, in paint order, one per line.
  std::string all_text() const;

  friend bool operator==(const DrawList& a, const DrawList& b) {
    return a.commands_ == b.commands_ && a.vertices_ == b.vertices_ &&
           a.static_layer_ == b.static_layer_;
  }

 private:
  std::vector<DrawCommand> commands_;
  std::vector<DrawVertex> vertices_;
  std::vector<WindowRect> clips_;
  CommandRange static_layer_;
  enum class Layer { None, Open, Closed } layer_state_ = Layer::None;
};

}  // namespace tiltaim
