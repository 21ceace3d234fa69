#pragma once
// Input as a model: backends (the window, the headless script) feed events in, components read
// the state of the current frame. Events fed between two frames take effect when the next frame
// begins (begin_frame), so "went down this frame" holds for exactly one frame.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/mouse_button.h"
#include "core/vector.h"

namespace tiltaim {

// Shift is either Shift key; Home is the Home key.
enum class Key { Escape, Space, Return, Left, Right, Up, Down, R, F, Shift, Home, Tab, F11, Count };

enum class TouchPhase { Began, Moved, Stationary, Ended };

// A finger (ids from 0, in the order the backend numbers them) or the mouse. The left mouse
// button acts as a touch of kMousePointer, so a desktop's mouse taps widgets and counts in the
// touch model like a finger.
using PointerId = int;
inline constexpr PointerId kMousePointer = -1;

struct Touch {
  Vec2 position_px;  // window pixels, origin top-left, y downwards
  TouchPhase phase = TouchPhase::Began;
  PointerId id = 0;
};

// One pointer change of this frame, in arrival order, for widget dispatch. Move without a touch
// down is the mouse hovering; Leave is the mouse leaving the window.
enum class PointerAction { Down, Move, Up, Leave };
struct PointerInput {
  PointerId id = 0;
  PointerAction action = PointerAction::Move;
  Vec2 position_px;  // window pixels, origin top-left, y downwards

  friend constexpr bool operator==(const PointerInput&, const PointerInput&) = default;
};

// What a named button listens to.
struct ButtonBinding {
  std::vector<Key> keys;
  std::vector<MouseButton> mouse_buttons;
};

class Input {
 public:
  // Binds the named buttons of the project settings (core/project_settings.h).
  Input();

  // --- reading, for components ---
  int touch_count() const { return static_cast<int>(touches_.size()); }
  // The first touch, if any: the oldest finger (or mouse press) still down or ended this frame.
  std::optional<Touch> first_touch() const;
  // The pointer changes that took effect when this frame began.
  const std::vector<PointerInput>& pointer_events() const { return pointer_events_; }
  bool key_down(Key key) const { return keys_[idx(key)].down; }
  bool key_held(Key key) const { return keys_[idx(key)].held; }
  bool mouse_button_down(MouseButton b) const { return mouse_[midx(b)].down; }
  bool mouse_button_held(MouseButton b) const { return mouse_[midx(b)].held; }
  // Whether a named button ("Fire", "Reload", "Cancel") went down this frame.
  bool button_down(std::string_view name) const;
  bool button_held(std::string_view name) const;
  // Window pixels, origin top-left, y downwards.
  Vec2 mouse_position_px() const { return mouse_position_; }

  void bind(std::string name, ButtonBinding binding);
  const ButtonBinding* binding(std::string_view name) const;

  // --- feeding, for backends and scripts ---
  void begin_frame();
  void press_key(Key key);
  void release_key(Key key);
  void press_mouse_button(MouseButton b);
  void release_mouse_button(MouseButton b);
  // A named button pressed on its own (script `button NAME`); held for that one frame only.
  void press_named_button(std::string_view name);
  void set_mouse_position(Vec2 position_px);
  // A finger (or the left mouse button, as kMousePointer) goes down, moves, comes up. A down
  // for a pointer that is already down moves it; a move or up of a pointer that is not down is
  // ignored.
  void touch_down(Vec2 position_px, PointerId id = 0);
  void touch_move(Vec2 position_px, PointerId id = 0);
  void touch_up(PointerId id = 0);
  // The mouse moved with no button down (widgets under it show their hover state), and left
  // the window.
  void hover(Vec2 position_px);
  void pointer_leave();

 private:
  struct KeyState {
    bool down = false;
    bool held = false;
  };
  struct Event {
    enum class Kind {
      KeyDown,
      KeyUp,
      MouseDown,
      MouseUp,
      Named,
      TouchDown,
      TouchMove,
      TouchUp,
      Hover,
      Leave
    };
    Kind kind;
    int code = 0;
    std::string name;
    Vec2 position;
  };
  // Lets the maps be searched with a string_view, so a per-frame query builds no string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class T>
  using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

  bool named_state(std::string_view name, bool KeyState::*field) const;
  Touch* find_touch(PointerId id);
  void apply_touch(const Event& e);
  static size_t idx(Key k) { return static_cast<size_t>(k); }
  static size_t midx(MouseButton b) { return static_cast<size_t>(b); }

  KeyState keys_[static_cast<size_t>(Key::Count)];
  KeyState mouse_[static_cast<size_t>(MouseButton::Count)];
  NameMap<KeyState> named_;
  NameMap<ButtonBinding> bindings_;
  std::vector<Touch> touches_;  // in the order they went down
  std::vector<PointerInput> pointer_events_;
  Vec2 mouse_position_;
  std::vector<Event> queue_;
};

std::optional<Key> key_from_name(std::string_view name);

}  // namespace tiltaim
