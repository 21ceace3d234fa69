#include "platform/inject/uinput_injector.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tiltaim {
namespace {

// Groups error codes by what the user can do: a missing device calls for the kernel module, a
// refused one for permissions. Other codes fall back to the system's own text.
std::string access_advice(const std::string& path, int error_code) {
  switch (error_code) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return path + " does not exist: load the uinput kernel module (sudo modprobe uinput)";
    case EACCES:
    case EPERM:
    case EROFS:
      return "no write access to " + path +
             ": let your user write it, e.g. a udev rule KERNEL==\"uinput\", GROUP=\"input\", "
             "MODE=\"0660\" and membership of the input group";
    default:
      return "cannot open " + path + ": " + std::strerror(error_code);
  }
}

}  // namespace

AxisRange axis_range_for(int size_px) {
  // Both ends are inclusive, so 1920 pixels give 0 to 1919. The clamp keeps the maximum from
  // falling below the minimum for sizes of zero or less.
  return {0, std::max(0, size_px - 1)};
}

VoidResult check_uinput_access(const std::string& path) {
  if (::access(path.c_str(), W_OK) == 0) return {};
  return Error{access_advice(path, errno)};
}

Result<std::unique_ptr<UinputInjector>> UinputInjector::create(const std::string& path,
                                                               Resolution display) {
  if (display.width_px <= 0 || display.height_px <= 0)
    return Error{"the display size " + std::to_string(display.width_px) + "x" +
                 std::to_string(display.height_px) + " is not usable for a uinput pointer"};
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Error{access_advice(path, errno)};
  const auto fail = [&](const char* step) {
    Error error{"cannot make the uinput pointer on " + path + " (" + step +
                " failed: " + std::strerror(errno) + "); is it the uinput device?"};
    ::close(fd);
    return error;
  };

  if (ioctl(fd, UI_SET_EVBIT, EV_SYN) < 0 || ioctl(fd, UI_SET_EVBIT, EV_KEY) < 0 ||
      ioctl(fd, UI_SET_EVBIT, EV_ABS) < 0)
    return fail("UI_SET_EVBIT");
  for (int key : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
    if (ioctl(fd, UI_SET_KEYBIT, key) < 0) return fail("UI_SET_KEYBIT");
  for (int axis : {ABS_X, ABS_Y})
    if (ioctl(fd, UI_SET_ABSBIT, axis) < 0) return fail("UI_SET_ABSBIT");

  for (auto [axis, size] : {std::pair{ABS_X, display.width_px}, {ABS_Y, display.height_px}}) {
    uinput_abs_setup abs{};
    abs.code = static_cast<__u16>(axis);
    const AxisRange range = axis_range_for(size);
    abs.absinfo.minimum = range.min;
    abs.absinfo.maximum = range.max;
    if (ioctl(fd, UI_ABS_SETUP, &abs) < 0) return fail("UI_ABS_SETUP");
  }

  uinput_setup setup{};
  setup.id.bustype = BUS_VIRTUAL;
  setup.id.vendor = 0x1209;  // the open-source vendor id, product "generic test"
  setup.id.product = 0x0001;
  setup.id.version = 1;
  std::strncpy(setup.name, kDeviceName, UINPUT_MAX_NAME_SIZE - 1);
  if (ioctl(fd, UI_DEV_SETUP, &setup) < 0) return fail("UI_DEV_SETUP");
  if (ioctl(fd, UI_DEV_CREATE) < 0) return fail("UI_DEV_CREATE");
  return std::unique_ptr<UinputInjector>(new UinputInjector(fd, path, display));
}

UinputInjector::~UinputInjector() {
  // This needs the descriptor still open, so it precedes the close. The base class holds the same
  // number but does not close it.
  ioctl(fd_, UI_DEV_DESTROY);
  ::close(fd_);
}

}  // namespace tiltaim
