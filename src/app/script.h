#pragma once
// Scripts that drive an instance, one action a line: `[SECONDS] ACTION ARGS...`. Blank lines and
// lines starting with '#' are skipped.
//
// Timing. A `wait` line holds back every line after it until its condition holds; the lines
// between two waits (or before the first) form a segment. SECONDS counts unscaled seconds from
// the start of the line's segment: the start of the run, or the frame in which the wait before
// it was satisfied. Within a segment lines run in time order (lines of equal time in file
// order); a line without SECONDS runs right after the line above it. A script without waits is
// therefore a plain timeline from the start.
//
// Actions (script_actions.cpp holds the table; a new action is one more row there):
//   call Type.Operation [ARG]    a registered operation (core/operations.h)
//   key NAME                     a key goes down and up (Escape, Space, Return, arrows, R, F)
//   touch down X Y | touch move X Y | touch up      the first touch, window pixels
//   button NAME                  a named input button ("Fire", "Reload", "Cancel") for one frame
//   pref KEY int|float|text VALUE                   writes a preference (text: rest of the line)
//   pause | resume               the application's pause and resume notification
//   quit                         ends the process with exit code 0
//   screenshot FILE              writes what the window shows (the last frame drawn) as PNG;
//                                fails the run without a window (--headless)
//   wait TIMEOUT WHAT ARGS       waits at most TIMEOUT unscaled seconds until WHAT holds:
//     scene NAME                 the active scene is NAME
//     log TEXT                   a line containing TEXT (the rest of the line) was logged after
//                                the line that satisfied the previous `wait ... log`
//     guide STATE                the server browser's guide is in STATE (NoNetwork,
//                                LookingForServer, ServerFound, ConnectionInProgress, Connected)
//     players N                  the player registry holds exactly N players
//   A wait that runs out logs what it waited for and what it found, and ends the process with
//   exit code kScriptFailedExitCode.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/result.h"
#include "core/runtime.h"

namespace tiltaim {

// The exit code of a run whose script failed (a wait ran out of time).
inline constexpr int kScriptFailedExitCode = 1;

class ScriptRunner;

// What a step of an action sees.
struct ScriptContext {
  Runtime& runtime;
  ScriptRunner& runner;
  int line;         // the action's line in the script
  double waited_s;  // unscaled seconds since the action began (0 in its first frame)
};

// After each frame an action is done, or (a wait) not yet; an error fails the run.
enum class ScriptStep { Done, Waiting };
using ScriptStepFn = std::function<Result<ScriptStep>(ScriptContext&)>;

struct ScriptAction {
  int line = 0;
  double at_s = 0.0;       // unscaled seconds after its segment began
  bool wait = false;       // ends its segment
  bool reads_log = false;  // takes log lines (ScriptRunner::take_log_line_containing)
  // Pictures the last frame drawn, so it runs in a frame after the one where the line above ran
  // (a late frame would otherwise run both at once, and the picture miss that line's effect).
  bool shows_frame = false;
  std::string text;   // the action as written, for messages
  ScriptStepFn step;  // called once per frame from when it is due until it is done
};

// The words of a line after its action word.
struct ScriptArgs {
  std::vector<std::string> words;
  std::string text;  // the same as written, trimmed at both ends

  // The text after the first `n` words, as written (spaces inside kept), trimmed.
  std::string rest_after(size_t n) const;
};

// One kind of action: its word and how its arguments become a step.
struct ScriptActionType {
  std::string name;
  std::function<Result<ScriptStepFn>(const ScriptArgs&)> parse;
};

// Every action a script may use (script_actions.cpp).
const std::vector<ScriptActionType>& script_action_types();

// The actions in the order they run. The error reads "FILE:LINE: message".
Result<std::vector<ScriptAction>> parse_script(const std::string& text,
                                               const std::string& file_name);
// Reads and parses a script file (a regular file or a pipe; a directory is an error).
Result<std::vector<ScriptAction>> load_script(const std::string& path);

// Runs due actions once per frame (install as a pre-frame hook before input begins its frame).
class ScriptRunner {
 public:
  explicit ScriptRunner(std::vector<ScriptAction> actions);
  void run_due(Runtime& runtime);
  bool finished() const { return next_ >= actions_.size(); }

  // For `wait log`: takes the lines logged since the last one taken, up to and including the
  // first that contains `part`; whether there was one.
  bool take_log_line_containing(const std::string& part);

 private:
  // Observes the log from the start while an action still to come reads it.
  void observe_log_while_needed();

  std::vector<ScriptAction> actions_;
  size_t next_ = 0;
  double segment_start_s_ = 0.0;
  double action_start_s_ = -1.0;       // when the current action began; < 0 before it began
  std::deque<std::string> log_lines_;  // logged and not yet taken
  std::unique_ptr<LogObserver> log_observer_;
};

}  // namespace tiltaim
