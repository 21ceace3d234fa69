/*
 * Turns input reported at any moment into state that holds still for a frame. The press, release,
 * touch and hover calls only append to queue_; begin_frame ends the previous frame's one-frame
 * states, then replays the queue in order. Button and touch queries read the result, so they
 * change only when begin_frame runs. The mouse position is the exception and is written directly.
 */
#include "core/input.h"

#include "core/project_settings.h"

namespace tiltaim {

// Starts from the project's bindings; a later bind with the same name replaces one.
Input::Input() {
  for (const InputButtonSetting& button : input_button_settings())
    bind(std::string(button.name), button.binding);
}

// Touches are appended as they begin, so the front is the oldest one listed, including one that
// ended this frame.
std::optional<Touch> Input::first_touch() const {
  if (touches_.empty()) return std::nullopt;
  return touches_.front();
}

bool Input::button_down(std::string_view name) const {
  return named_state(name, &KeyState::down);
}

bool Input::button_held(std::string_view name) const {
  return named_state(name, &KeyState::held);
}

// The member pointer lets button_down and button_held share one lookup. The name's own state is
// checked first, so a name pressed through press_named_button works without a binding; otherwise
// one matching key or mouse button is enough.
bool Input::named_state(std::string_view name, bool KeyState::*field) const {
  if (auto it = named_.find(name); it != named_.end() && it->second.*field) return true;
  const ButtonBinding* b = binding(name);
  if (!b) return false;
  for (Key k : b->keys)
    if (keys_[idx(k)].*field) return true;
  for (MouseButton m : b->mouse_buttons)
    if (mouse_[midx(m)].*field) return true;
  return false;
}

void Input::bind(std::string name, ButtonBinding binding) {
  bindings_[std::move(name)] = std::move(binding);
}

const ButtonBinding* Input::binding(std::string_view name) const {
  auto it = bindings_.find(name);
  return it == bindings_.end() ? nullptr : &it->second;
}

void Input::begin_frame() {
  // Only down is cleared; held lasts until a release event arrives.
  for (auto& k : keys_) k.down = false;
  for (auto& m : mouse_) m.down = false;
  for (auto& [name, s] : named_) {
    // A named button pressed on its own lasts one frame.
    s.held = false;
    s.down = false;
  }
  // An ended touch stays readable for the whole frame in which it ended and is dropped here,
  // before new events are applied.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches_)
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)
      t.phase = TouchPhase::Stationary;

  pointer_events_.clear();
  std::vector<Event> events;
  // Emptying queue_ before the replay makes each event count once.
  events.swap(queue_);
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Kind::KeyDown:
        // A repeated press of a key already held does not raise down again.
        if (!keys_[e.code].held) keys_[e.code].down = true;
        keys_[e.code].held = true;
        break;
      case Event::Kind::KeyUp:
        // Down is left alone, so a key pressed and released between two frames still reads as down
        // for one frame, with held false.
        keys_[e.code].held = false;
        break;
      case Event::Kind::MouseDown:
        if (!mouse_[e.code].held) mouse_[e.code].down = true;
        mouse_[e.code].held = true;
        break;
      case Event::Kind::MouseUp:
        mouse_[e.code].held = false;
        break;
      // Named presses have no release event; the next begin_frame clears both flags.
      case Event::Kind::Named: {
        auto& s = named_[e.name];
        s.down = true;
        s.held = true;
        break;
      }
      case Event::Kind::TouchDown:
      case Event::Kind::TouchMove:
      case Event::Kind::TouchUp:
      case Event::Kind::Hover:
      case Event::Kind::Leave:
        apply_touch(e);
        break;
    }
  }
}

Touch* Input::find_touch(PointerId id) {
  // Ended touches are skipped, so an id reused within the same frame starts a new touch beside the
  // old one.
  for (Touch& t : touches_)
    if (t.id == id && t.phase != TouchPhase::Ended) return &t;
  return nullptr;
}

void Input::apply_touch(const Event& e) {
  const PointerId id = e.code;
  Touch* touch = find_touch(id);
  switch (e.kind) {
    case Event::Kind::TouchDown:
      // A second down for a touch still in progress counts as a move, which keeps one live entry
      // per id.
      if (touch) {
        apply_touch({Event::Kind::TouchMove, id, {}, e.position});
        return;
      }
      touches_.push_back({e.position, TouchPhase::Began, id});
      pointer_events_.push_back({id, PointerAction::Down, e.position});
      return;
    case Event::Kind::TouchMove:
      if (!touch) return;
      touch->position_px = e.position;
      // A touch that begins and moves in one frame stays Began, but with its latest position.
      if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
      pointer_events_.push_back({id, PointerAction::Move, e.position});
      return;
    case Event::Kind::TouchUp:
      if (!touch) return;
      // The up event carries no position, so the last known one is reported. After a tap within
      // one frame the touch reads only as Ended, while pointer_events_ holds both Down and Up.
      touch->phase = TouchPhase::Ended;
      pointer_events_.push_back({id, PointerAction::Up, touch->position_px});
      return;
    case Event::Kind::Hover:
      // Hovering adds a pointer event without creating a touch.
      pointer_events_.push_back({kMousePointer, PointerAction::Move, e.position});
      return;
    case Event::Kind::Leave:
      pointer_events_.push_back({kMousePointer, PointerAction::Leave, {}});
      return;
    default:
      return;
  }
}

// The enum's number travels as the event code, which begin_frame uses directly as the index into
// keys_.
void Input::press_key(Key key) {
  queue_.push_back({Event::Kind::KeyDown, static_cast<int>(key), {}, {}});
}
void Input::release_key(Key key) {
  queue_.push_back({Event::Kind::KeyUp, static_cast<int>(key), {}, {}});
}
void Input::press_mouse_button(MouseButton b) {
  queue_.push_back({Event::Kind::MouseDown, static_cast<int>(b), {}, {}});
}
void Input::release_mouse_button(MouseButton b) {
  queue_.push_back({Event::Kind::MouseUp, static_cast<int>(b), {}, {}});
}
void Input::press_named_button(std::string_view name) {
  queue_.push_back({Event::Kind::Named, 0, std::string(name), {}});
}
// Takes effect at once, without waiting for begin_frame.
void Input::set_mouse_position(Vec2 position_px) {
  mouse_position_ = position_px;
}
void Input::touch_down(Vec2 p, PointerId id) {
  queue_.push_back({Event::Kind::TouchDown, id, {}, p});
}
void Input::touch_move(Vec2 p, PointerId id) {
  queue_.push_back({Event::Kind::TouchMove, id, {}, p});
}
void Input::touch_up(PointerId id) {
  queue_.push_back({Event::Kind::TouchUp, id, {}, {}});
}
void Input::hover(Vec2 p) {
  queue_.push_back({Event::Kind::Hover, kMousePointer, {}, p});
}
void Input::pointer_leave() {
  queue_.push_back({Event::Kind::Leave, kMousePointer, {}, {}});
}

// The match is exact and case-sensitive: "Space" is found, "space" gives nullopt.
std::optional<Key> key_from_name(std::string_view name) {
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"Escape", Key::Escape}, {"Space", Key::Space}, {"Return", Key::Return}, {"Left", Key::Left},
      {"Right", Key::Right},   {"Up", Key::Up},       {"Down", Key::Down},     {"R", Key::R},
      {"F", Key::F},           {"Shift", Key::Shift}, {"Home", Key::Home},     {"Tab", Key::Tab},
      {"F11", Key::F11}};
  for (auto& [n, k] : kNames)
    if (n == name) return k;
  return std::nullopt;
}

}  // namespace tiltaim
