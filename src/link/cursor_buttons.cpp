#include "link/cursor_buttons.h"

#include <array>
#include <exception>

#include "core/runtime.h"
#include "desktop/server_cursor_command.h"

namespace tiltaim {
namespace {

using Operation = void (ServerCursorCommand::*)();

struct ButtonOperations {
  Operation press;
  Operation release;
};

// By index_of: left, right, middle.
constexpr std::array<ButtonOperations, 3> kOperations = {{
    {&ServerCursorCommand::MouseLeftClick, &ServerCursorCommand::MouseLeftRelease},
    {&ServerCursorCommand::MouseRightClick, &ServerCursorCommand::MouseRightRelease},
    {&ServerCursorCommand::MouseMiddleClick, &ServerCursorCommand::MouseMiddleRelease},
}};

// Any button other than right and middle counts as left.
size_t index_of(MouseButton button) {
  return button == MouseButton::Right ? 1 : button == MouseButton::Middle ? 2 : 0;
}

// True when the call went through. A failing injector must not end a routine half-way (its
// release and RpcFireDone would be lost), so the error is reported here like a failing step.
bool inject(ServerCursorCommand& via, Operation operation, std::string_view where) {
  return guarded_call(Runtime::exists() ? &Runtime::current() : nullptr, where,
                      [&] { (via.*operation)(); });
}

}  // namespace

void CursorButtons::press(MouseButton button, ServerCursorCommand* via, std::string_view where) {
  if (!via) return;
  if (!inject(*via, kOperations[index_of(button)].press, where)) return;
  Held& held = held_[index_of(button)];
  held.via = Ref(via);
  ++held.presses;
}

void CursorButtons::release(MouseButton button, ServerCursorCommand* via, std::string_view where) {
  Held& held = held_[index_of(button)];
  if (held.presses <= 0) return;
  ServerCursorCommand* through = via ? via : held.via.get();
  if (--held.presses == 0) held.via.reset();
  if (through) inject(*through, kOperations[index_of(button)].release, where);
}

void CursorButtons::release_all(std::string_view where) {
  for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    Held& held = held_[index_of(button)];
    ServerCursorCommand* through = held.presses > 0 ? held.via.get() : nullptr;
    held = Held{};
    if (through) inject(*through, kOperations[index_of(button)].release, where);
  }
}

bool CursorButtons::held(MouseButton button) const {
  return held_[index_of(button)].presses > 0;
}

}  // namespace tiltaim
