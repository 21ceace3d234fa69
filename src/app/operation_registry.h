#pragma once

namespace tiltaim {

// Registers the script-callable operations of every module (once per process).
void register_all_operations();

}  // namespace tiltaim
