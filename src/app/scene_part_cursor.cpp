#include "app/scene_parts.h"

namespace tiltaim {

void add_cursor_objects(Runtime&, std::string_view) {}

}  // namespace tiltaim
