/*
 * Binds script operation names to the commands of this device's own cursor. Each registered
 * closure looks the cursor up when it is called, so registration needs no connection, and a cursor
 * that replaces an earlier one is picked up. The two operations that take an argument check it
 * before that lookup.
 */
#include "link/link_operations.h"

#include <string>

#include "core/log.h"
#include "core/operations.h"
#include "link/client_cursor.h"

namespace tiltaim {
namespace {

using CursorOperation = void (ClientCursor::*)();

// A phone holds every phone's cursor object; only its own may send, so the operations go to
// InstanceLocal rather than to the first cursor found.
ClientCursor* local_cursor(std::string_view operation) {
  ClientCursor* local = ClientCursor::InstanceLocal();
  if (!local)
    log_warning("ClientCursor." + std::string(operation) +
                " skipped: this device has no cursor object yet (connect to a desktop first)");
  return local;
}

// The closure keeps `name` as a view, not a copy, so the text must outlive the registration; the
// string literals passed below do.
void add_command(std::string_view name, CursorOperation operation) {
  Operations::instance().add_class(ClientCursor::kTypeName, name, [name, operation] {
    if (ClientCursor* c = local_cursor(name)) (c->*operation)();
  });
}

}  // namespace

void register_link_operations() {
  add_command("CmdFire", &ClientCursor::CmdFire);
  add_command("CmdReload", &ClientCursor::CmdReload);
  add_command("CmdLeftClic", &ClientCursor::CmdLeftClic);
  add_command("CmdLeftRelease", &ClientCursor::CmdLeftRelease);
  add_command("CmdRightClic", &ClientCursor::CmdRightClic);
  add_command("CmdRightRelease", &ClientCursor::CmdRightRelease);
  add_command("CmdSpecialActionClic", &ClientCursor::CmdSpecialActionClic);
  add_command("CmdSpecialActionRelease", &ClientCursor::CmdSpecialActionRelease);
  // Turns the position stream on or off, as the calibration and the tutorial do.
  Operations::instance().add_class_with_arg(
      ClientCursor::kTypeName, "SetGyroCalibrated", [](const OperationArg& arg) -> VoidResult {
        const Result<bool> on = arg_bool(arg);
        if (!on) return on.error();
        // Writes this process's copy directly, with no command sent, because the flag is not
        // replicated.
        if (ClientCursor* c = local_cursor("SetGyroCalibrated")) c->GyroCalibrated = *on;
        return {};
      });
  Operations::instance().add_class_with_arg(
      ClientCursor::kTypeName, "SetSpecialActionClic", [](const OperationArg& arg) -> VoidResult {
        const Result<int> mode = arg_int(arg);
        // `!mode` must come first, since `*mode` holds a number only after a successful parse. The
        // cast below accepts any integer, so 3 is refused here instead of becoming a mode that
        // clicks nothing.
        if (!mode || *mode < 0 || *mode > 2)
          return Error{"expects 0 (Nothing), 1 (RightClic) or 2 (MiddleClic)"};
        if (ClientCursor* c = local_cursor("SetSpecialActionClic"))
          c->SetSpecialActionClic(static_cast<SpecialActionClicType>(*mode));
        // A missing cursor still counts as success for the script; only the logged warning tells
        // of it.
        return {};
      });
}

}  // namespace tiltaim
