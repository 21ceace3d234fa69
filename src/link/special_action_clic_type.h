#pragma once
// Which mouse button the phone's special action (the reload) clicks on the desktop. It travels
// as a 32-bit signed integer, and a value outside the members is kept as it is: it then clicks
// nothing.

#include <cstdint>

namespace tiltaim {

enum class SpecialActionClicType : std::int32_t {
  Nothing = 0,
  RightClic = 1,
  MiddleClic = 2,
};

}  // namespace tiltaim
