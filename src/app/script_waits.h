#pragma once
// What a script's `wait TIMEOUT WHAT ARGS` can wait for (script.h lists them for the user).

#include <functional>
#include <string>

#include "app/script.h"
#include "core/result.h"

namespace tiltaim {

struct WaitCheck {
  bool holds = false;
  std::string found;  // what there is instead, for the message of a wait that runs out
};

struct WaitCondition {
  std::string what;  // what is waited for, for messages: "scene \"Game\""
  std::function<WaitCheck(ScriptContext&)> check;
};

// The condition of a wait line from its arguments (TIMEOUT WHAT ARGS...), or what is wrong.
Result<WaitCondition> parse_wait_condition(const ScriptArgs& args);

}  // namespace tiltaim
