#pragma once
// What the phone's lobby tells its user when a connection ended without the user asking: one
// sentence per reason, saying what happened in the user's words and, where the user can do
// something about it, what.

#include <string>

#include "core/net/client_stop_reason.h"

namespace tiltaim {

// The sentence for `reason`; empty for reasons the user caused (a stop they asked for) or that
// need no word (none yet).
std::string stop_reason_sentence(ClientStopReason reason);

}  // namespace tiltaim
