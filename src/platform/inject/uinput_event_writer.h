#pragma once
// The event stream of the uinput pointer: what each injector call writes to the device.
// Supports: absolute moves (EV_ABS ABS_X and ABS_Y, in display pixels, passed unchanged even
// outside the device's range); left, right and middle presses and releases (EV_KEY BTN_LEFT,
// BTN_RIGHT, BTN_MIDDLE, value 1 and 0). Each call ends with EV_SYN SYN_REPORT.
// Does not support: the wheel.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/mouse_injector.h"
#include "core/result.h"

namespace tiltaim {

class UinputEventWriter : public MouseInjector {
 public:
  // Writes to `fd`, which it does not own and which must stay open while this object is used.
  // `device` names the file in error messages.
  UinputEventWriter(int fd, std::string device) : fd_(fd), device_(std::move(device)) {}

  // A failed write is an error naming the device and the system's reason; the events of one
  // call go out in one write (continued only if the system takes part of it).
  VoidResult move_to(int x_px, int y_px) override;
  VoidResult set_button(MouseButton button, ButtonState state) override;

 private:
  struct Event {
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
  };
  VoidResult write_events(std::initializer_list<Event> events);

  int fd_;
  std::string device_;
};

}  // namespace tiltaim
