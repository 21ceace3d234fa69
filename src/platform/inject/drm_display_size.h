#pragma once
// The size of the display a uinput pointer should span, read from the kernel's DRM connectors
// in sysfs (no library, no display server needed): the first connector that is connected and
// enabled, at its first listed mode (the kernel lists the preferred mode first).
// Does not tell: the mode a compositor chose when it differs from the preferred one, or how
// several monitors are arranged (one display size only).

#include <optional>
#include <string>

#include "core/display.h"

namespace tiltaim {

inline constexpr const char* kDrmClassRoot = "/sys/class/drm";

// nullopt when no connector under `root` is connected and enabled with a mode.
std::optional<Resolution> drm_display_size(const std::string& root = kDrmClassRoot);

}  // namespace tiltaim
