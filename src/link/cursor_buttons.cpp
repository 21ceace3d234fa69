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
  if (inject(*via, kOperations[index_of(button)].press, where))
    held_via_[index_of(button)] = Ref(via);
}

void CursorButtons::release(MouseButton button, ServerCursorCommand* via, std::string_view where) {
  Ref<ServerCursorCommand>& held = held_via_[index_of(button)];
  ServerCursorCommand* through = via ? via : held.get();
  held.reset();
  if (through) inject(*through, kOperations[index_of(button)].release, where);
}

void CursorButtons::release_all(std::string_view where) {
  for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    Ref<ServerCursorCommand>& held = held_via_[index_of(button)];
    if (ServerCursorCommand* through = held.get()) {
      held.reset();
      inject(*through, kOperations[index_of(button)].release, where);
    }
  }
}

bool CursorButtons::held(MouseButton button) const {
  return static_cast<bool>(held_via_[index_of(button)]);
}

}  // namespace tiltaim
