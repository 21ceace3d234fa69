/*
 * Translates each injector call into a batch of input events ended by a sync report, so that
 * readers take both axes of a move as one change. move_to() and set_button() build the batch and
 * write_events() sends it.
 */
#include "platform/inject/uinput_event_writer.h"

#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tiltaim {
namespace {

std::uint16_t key_code(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return BTN_LEFT;
    case MouseButton::Right:
      return BTN_RIGHT;
    case MouseButton::Middle:
      return BTN_MIDDLE;
    case MouseButton::Count:
      break;
  }
  return BTN_LEFT;
}

}  // namespace

VoidResult UinputEventWriter::move_to(int x_px, int y_px) {
  return write_events({{EV_ABS, ABS_X, x_px}, {EV_ABS, ABS_Y, y_px}, {EV_SYN, SYN_REPORT, 0}});
}

VoidResult UinputEventWriter::set_button(MouseButton button, ButtonState state) {
  return write_events(
      {{EV_KEY, key_code(button), state == ButtonState::Down ? 1 : 0}, {EV_SYN, SYN_REPORT, 0}});
}

VoidResult UinputEventWriter::write_events(std::initializer_list<Event> events) {
  // The kernel stamps the time of events written to uinput, so it stays zero here.
  std::vector<input_event> raw(events.size());
  size_t i = 0;
  for (const Event& event : events) {
    std::memset(&raw[i], 0, sizeof raw[i]);
    raw[i].type = event.type;
    raw[i].code = event.code;
    raw[i].value = event.value;
    ++i;
  }
  const auto* bytes = reinterpret_cast<const char*>(raw.data());
  size_t left = raw.size() * sizeof(input_event);
  // write() may take only part: of 72 bytes, 48 taken leaves 24 to send. A signal that interrupts
  // it before any byte is taken just repeats the call.
  while (left > 0) {
    const ssize_t n = ::write(fd_, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    // A return of zero sets no errno, so EIO stands in; without this exit the loop would not
    // advance.
    if (n <= 0)
      return Error{"writing pointer events to " + device_ +
                   " failed: " + std::strerror(n < 0 ? errno : EIO)};
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  return {};
}

}  // namespace tiltaim
