#include "app/scene_parts.h"

namespace tiltaim {

void add_connection_objects(Runtime&, std::string_view) {}

}  // namespace tiltaim
