/*
 * Runs the builder inside a build batch that closes only after it has returned, so a copy wakes
 * with its fields set unless an outer batch is open.
 */
#include "core/object_template.h"

#include "core/game_object.h"
#include "core/log.h"
#include "core/runtime.h"

namespace tiltaim {

GameObject& ObjectTemplate::instantiate(Runtime& runtime, GameObject* parent) const {
  Runtime::BuildBatch batch(runtime);
  GameObject& copy = runtime.create_object(name_, parent);
  if (builder_)
    builder_(copy);
  else
    log_error("the template \"" + name_ +
              "\" has no builder, so its copy is an empty object; give the template a builder "
              "where the scene is built");
  return copy;
}

}  // namespace tiltaim
