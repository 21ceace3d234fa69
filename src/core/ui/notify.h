#pragma once

namespace tiltaim {

// Whether a widget's change raises its value-changed event.
enum class Notify { No, Yes };

}  // namespace tiltaim
