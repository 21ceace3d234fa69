#include "app/operation_registry.h"

#include "app/ui_debug.h"
#include "core/operations.h"

namespace tiltaim {

void register_all_operations() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& ops = Operations::instance();
  ops.add<UIDebug>("ButtonDebug", [](UIDebug& c, const OperationArg&) { c.ButtonDebug(); });
  ops.add<UIDebug>("ButtonDebugRAZ", [](UIDebug& c, const OperationArg&) { c.ButtonDebugRAZ(); });
}

}  // namespace tiltaim
