#pragma once
// The Linux injector that works under X11 and Wayland alike (`--injector uinput`): a virtual
// absolute pointer made through /dev/uinput, spanning the display. Needs write access to
// /dev/uinput (the uinput kernel module loaded, and a udev rule or group that lets this user
// write it). Events: uinput_event_writer.h.
// Supports: moves to display pixels, left/right/middle presses and releases; the screen layout
// of the one display it spans. Does not support: several monitors of different sizes (the device
// spans one display size); a change of resolution after it was made (FIXME: remake the device
// when the display's size changes); the wheel.

#include <memory>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/result.h"
#include "core/screen_layout.h"
#include "platform/inject/uinput_event_writer.h"

namespace tiltaim {

// The value range of one absolute axis: 0 to size - 1 pixels (at least 0 to 0).
struct AxisRange {
  int min = 0;
  int max = 0;
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};
AxisRange axis_range_for(int size_px);

class UinputInjector final : public UinputEventWriter, public ScreenLayout {
 public:
  // Name of the device as input tools list it.
  static constexpr const char* kDeviceName = "tiltaim pointer";

  // Creates the device on `path` (normally /dev/uinput) with axes sized to `display`. The error
  // says what to do when the file cannot be opened or the device not made.
  static Result<std::unique_ptr<UinputInjector>> create(const std::string& path,
                                                        Resolution display);
  // Removes the device.
  ~UinputInjector() override;
  UinputInjector(const UinputInjector&) = delete;
  UinputInjector& operator=(const UinputInjector&) = delete;

  // The display the device spans, as its one primary monitor.
  Result<std::vector<Monitor>> monitors() override {
    return std::vector<Monitor>{{0, 0, display_.width_px, display_.height_px, true}};
  }
  bool layout_changed() override { return false; }

 private:
  UinputInjector(int fd, const std::string& path, Resolution display)
      : UinputEventWriter(fd, path), fd_(fd), display_(display) {}
  int fd_;
  Resolution display_;
};

// Whether `path` is writable for uinput; if not, why, in words a user can act on.
VoidResult check_uinput_access(const std::string& path);

}  // namespace tiltaim
