/*
 * Records a frame's commands in call order, with triangle vertices in one shared store that
 * commands refer to by index. The clip stack serves only while recording; each accepted push and
 * pop also leaves a command. A static layer goes from None through Open to Closed, and clear()
 * must run before another can begin.
 */
#include "core/ui/draw_list.h"

#include <cassert>

namespace tiltaim {

void DrawList::clear() {
  commands_.clear();
  vertices_.clear();
  clips_.clear();
  static_layer_ = {};
  layer_state_ = Layer::None;
}

void DrawList::begin_static_layer() {
  assert(layer_state_ == Layer::None && clips_.empty() &&
         "DrawList::begin_static_layer: one static layer per list, outside every clip");
  // Repeats the assert's test because asserts vanish when NDEBUG is defined.
  if (layer_state_ != Layer::None || !clips_.empty()) return;
  layer_state_ = Layer::Open;
  static_layer_ = {commands_.size(), 0};
}

void DrawList::end_static_layer() {
  assert(layer_state_ == Layer::Open && clips_.empty() &&
         "DrawList::end_static_layer without begin_static_layer, or inside a clip");
  if (layer_state_ != Layer::Open || !clips_.empty()) return;
  layer_state_ = Layer::Closed;
  // With 3 commands before the layer and 8 now, first is 3 and count 5; until this line count
  // reads 0.
  static_layer_.count = commands_.size() - static_layer_.first;
}

void DrawList::add_rect(const WindowRect& rect, Colour colour) {
  commands_.emplace_back(RectCommand{rect, colour});
}

void DrawList::add_image(ImageCommand image) {
  commands_.emplace_back(std::move(image));
}

void DrawList::add_text(TextCommand text) {
  commands_.emplace_back(std::move(text));
}

void DrawList::push_clip(const WindowRect& rect) {
  // A rectangle outside the enclosing clip still pushes an empty clip, so its pop stays matched.
  const WindowRect clip = clips_.empty() ? rect : intersect(clips_.back(), rect);
  clips_.push_back(clip);
  commands_.emplace_back(ClipPushCommand{clip});
}

void DrawList::pop_clip() {
  assert(!clips_.empty() && "DrawList::pop_clip without push_clip: pair every pop with a push");
  if (clips_.empty()) return;
  clips_.pop_back();
  commands_.emplace_back(ClipPopCommand{});
}

void DrawList::add_triangles(std::span<const DrawVertex> vertices, std::string_view picture) {
  assert(vertices.size() % 3 == 0 && "DrawList::add_triangles takes whole triangles");
  const size_t whole = vertices.size() - vertices.size() % 3;
  if (whole == 0) return;
  TrianglesCommand command;
  // Taken before the insert, so it is the index of this command's first vertex; an index also
  // survives the store's reallocation.
  command.first_vertex = static_cast<std::uint32_t>(vertices_.size());
  command.vertex_count = static_cast<std::uint32_t>(whole);
  command.picture = std::string(picture);
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.begin() + whole);
  commands_.emplace_back(std::move(command));
}

std::span<const DrawVertex> DrawList::vertices_of(const TrianglesCommand& triangles) const {
  // A command kept from before a clear() may reach past the store and then gets an empty span.
  if (triangles.first_vertex + triangles.vertex_count > vertices_.size()) return {};
  return {vertices_.data() + triangles.first_vertex, triangles.vertex_count};
}

const TextCommand* DrawList::find_text(std::string_view text) const {
  for (const DrawCommand& c : commands_)
    if (const auto* t = std::get_if<TextCommand>(&c); t && t->text == text) return t;
  return nullptr;
}

std::string DrawList::all_text() const {
  std::string out;
  for (const DrawCommand& c : commands_)
    if (const auto* t = std::get_if<TextCommand>(&c)) {
      out += t->text;
      out += '\n';
    }
  return out;
}

}  // namespace tiltaim
