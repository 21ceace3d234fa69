/*
 * Turns pointer calls into kernel input events on a uinput descriptor. Both public calls only
 * build a list of type, code and value triples; write_events converts that list and does the one
 * system write. Readers act on events when a SYN_REPORT arrives, so each list built here closes
 * with one.
 */
#include "platform/inject/uinput_event_writer.h"

#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/inject/button_transitions.h"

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
  }
  return BTN_LEFT;
}

}  // namespace

void UinputEventWriter::set_cursor_pos(int x, int y) {
  write_events({{EV_ABS, ABS_X, x}, {EV_ABS, ABS_Y, y}, {EV_SYN, SYN_REPORT, 0}});
}

void UinputEventWriter::mouse_event(int flags, int, int, int, int) {
  std::vector<Event> events;
  // button_transitions runs before anything is written, so an exception from it leaves the device
  // untouched. A left press and release in one call becomes four events: key 1, report, key 0,
  // report.
  for (const ButtonTransition& t : button_transitions(flags, "uinput")) {
    events.push_back({EV_KEY, key_code(t.button), t.action == ButtonAction::Press ? 1 : 0});
    events.push_back({EV_SYN, SYN_REPORT, 0});
  }
  if (!events.empty()) write_events(events);
}

void UinputEventWriter::write_events(const std::vector<Event>& events) {
  // The kernel stamps the time of events written to uinput, so it stays zero here.
  std::vector<input_event> raw(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    std::memset(&raw[i], 0, sizeof raw[i]);
    raw[i].type = events[i].type;
    raw[i].code = events[i].code;
    raw[i].value = events[i].value;
  }
  const auto* bytes = reinterpret_cast<const char*>(raw.data());
  size_t left = raw.size() * sizeof(input_event);
  while (left > 0) {
    const ssize_t n = ::write(fd_, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    // A zero result sets no errno, so it is reported as EIO; looping on it could spin for ever.
    if (n <= 0)
      throw std::runtime_error("writing pointer events to " + device_ +
                               " failed: " + std::strerror(n < 0 ? errno : EIO));
    bytes += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace tiltaim
