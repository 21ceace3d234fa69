#pragma once
// A MouseInjector that records each call, in the log backend's text form without the newline
// ("SetCursorPos 640 360", "mouse_event 2 0 0 0 0"). Link tiltaim_platform_inject.

#include <string>
#include <vector>

#include "core/mouse_injector.h"
#include "platform/inject/log_injector.h"

namespace tiltaim {

class RecordingInjector final : public MouseInjector {
 public:
  std::vector<std::string> calls;

  VoidResult move_to(int x_px, int y_px) override {
    return record(injector_log_line_for_move(x_px, y_px));
  }
  VoidResult set_button(MouseButton button, ButtonState state) override {
    return record(injector_log_line_for_button(button, state));
  }

 private:
  VoidResult record(std::string line) {
    line.pop_back();
    calls.push_back(std::move(line));
    return {};
  }
};

}  // namespace tiltaim
