#pragma once
// Timed scripts that drive an instance: lines `SECONDS ACTION ARGS...`, each run once that much
// unscaled time has passed since start. Blank lines and lines starting with '#' are skipped.
//   call Type.Operation [ARG]    a registered operation (core/operations.h)
//   key NAME                     a key goes down and up (Escape, Space, Return, arrows, R, F)
//   touch down X Y | touch move X Y | touch up      the first touch, window pixels
//   button NAME                  a named input button ("Fire", "Reload", "Cancel") for one frame
//   pref KEY int|float|text VALUE                   writes a preference (text: rest of the line)
//   pause | resume               the application's pause and resume notification
//   quit                         ends the process with exit code 0

#include <optional>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/vector.h"

namespace tiltaim {

struct ScriptAction {
  enum class Kind {
    Call,
    Key,
    TouchDown,
    TouchMove,
    TouchUp,
    Button,
    PrefInt,
    PrefFloat,
    PrefText,
    Pause,
    Resume,
    Quit
  };
  double at_s = 0.0;  // unscaled seconds since start
  int line = 0;
  Kind kind = Kind::Quit;
  std::string name;  // operation, key, button or preference key
  std::optional<std::string> arg;
  Vec2 position;
  int int_value = 0;
  float float_value = 0.0f;
};

struct ScriptParseResult {
  std::vector<ScriptAction> actions;  // in time order (stable for equal times)
  std::string error;                  // "FILE:LINE: message" when the script is bad
};

ScriptParseResult parse_script(const std::string& text, const std::string& file_name);
ScriptParseResult load_script(const std::string& path);

// Runs due actions once per frame (install as a pre-frame hook before input begins its frame).
class ScriptRunner {
 public:
  explicit ScriptRunner(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {}
  void run_due(Runtime& runtime);
  bool finished() const { return next_ >= actions_.size(); }

 private:
  void run(Runtime& runtime, const ScriptAction& action);
  std::vector<ScriptAction> actions_;
  size_t next_ = 0;
};

}  // namespace tiltaim
