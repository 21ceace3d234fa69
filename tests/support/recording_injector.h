#pragma once
// A MouseInjector that records each call, in the log backend's text form.

#include <string>
#include <vector>

#include "core/mouse_injector.h"

namespace tiltaim {

class RecordingInjector final : public MouseInjector {
 public:
  std::vector<std::string> calls;

  void set_cursor_pos(int x, int y) override {
    calls.push_back("SetCursorPos " + std::to_string(x) + " " + std::to_string(y));
  }
  void mouse_event(int flags, int dx, int dy, int data, int extra) override {
    calls.push_back("mouse_event " + std::to_string(flags) + " " + std::to_string(dx) + " " +
                    std::to_string(dy) + " " + std::to_string(data) + " " + std::to_string(extra));
  }
};

}  // namespace tiltaim
