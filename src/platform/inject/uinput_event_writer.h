#pragma once
// The event stream of the uinput pointer: what each injector call writes to the device.
// Supports: absolute moves (EV_ABS ABS_X and ABS_Y, in display pixels, passed unchanged even
// outside the device's range); left, right and middle presses and releases (EV_KEY BTN_LEFT,
// BTN_RIGHT, BTN_MIDDLE, value 1 and 0), also several in one call, in the Windows order. Each
// call ends with EV_SYN SYN_REPORT, and each button transition is reported on its own so that
// a press and release in one call are both seen; a mouse_event without flags writes nothing.
// Does not support: mouse_event moves, the wheel or other flag bits (NotSupportedError,
// nothing written).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/mouse_injector.h"

namespace tiltaim {

class UinputEventWriter : public MouseInjector {
 public:
  // Writes to `fd`, which it does not own and which must stay open while this object is used.
  // `device` names the file in error messages.
  UinputEventWriter(int fd, std::string device) : fd_(fd), device_(std::move(device)) {}

  // A failed write throws std::runtime_error naming the device and the system's reason; the
  // events of one call go out in one write (continued only if the system takes part of it).
  void set_cursor_pos(int x, int y) override;
  void mouse_event(int flags, int dx, int dy, int data, int extra) override;

 private:
  struct Event {
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
  };
  void write_events(const std::vector<Event>& events);

  int fd_;
  std::string device_;
};

}  // namespace tiltaim
