// The actions a script may use, one row each; script.h describes them for the user.
#include <cmath>
#include <cstdio>

#include "app/script.h"
#include "app/script_waits.h"
#include "core/input.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/operations.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/window.h"

namespace tiltaim {
namespace {

Result<double> number_of(const std::string& word, const std::string& what) {
  if (const std::optional<double> value = decimal_from_text(word)) return *value;
  return Error{what + " needs a number, got '" + word + "'"};
}

Result<int> integer_of(const std::string& word, const std::string& what) {
  if (const std::optional<int> value = integer_from_text(word)) return *value;
  return Error{what + " needs an integer, got '" + word + "'"};
}

// A step that does one thing with the input model, once, when there is one.
ScriptStepFn with_input(std::function<void(Input&)> act) {
  return [act = std::move(act)](ScriptContext&) -> Result<ScriptStep> {
    if (Input* input = platform().input) act(*input);
    return ScriptStep::Done;
  };
}

ScriptStepFn with_prefs(std::function<void(Preferences&)> act) {
  return [act = std::move(act)](ScriptContext&) -> Result<ScriptStep> {
    if (Preferences* prefs = platform().prefs) act(*prefs);
    return ScriptStep::Done;
  };
}

ScriptStepFn with_runtime(std::function<void(Runtime&)> act) {
  return [act = std::move(act)](ScriptContext& context) -> Result<ScriptStep> {
    act(context.runtime);
    return ScriptStep::Done;
  };
}

Result<ScriptStepFn> parse_call(const ScriptArgs& args) {
  if (args.words.empty() || args.words.size() > 2)
    return Error{"call takes Type.Operation and at most one argument"};
  const std::string name = args.words[0];
  if (!Operations::instance().known(name)) return Error{"no operation named " + name};
  OperationArg arg;
  if (args.words.size() == 2) arg = args.words[1];
  return ScriptStepFn([name, arg](ScriptContext& context) -> Result<ScriptStep> {
    // A call that cannot run is reported and the script goes on, as a user's tap would.
    if (VoidResult called = Operations::instance().call(name, arg); !called)
      log_error("script line " + std::to_string(context.line) + ": " + called.error().message);
    return ScriptStep::Done;
  });
}

Result<ScriptStepFn> parse_key(const ScriptArgs& args) {
  if (args.words.size() != 1) return Error{"key takes one key name"};
  const std::optional<Key> key = key_from_name(args.words[0]);
  if (!key) return Error{"unknown key '" + args.words[0] + "'"};
  return with_input([key = *key](Input& input) {
    input.press_key(key);
    input.release_key(key);
  });
}

Result<ScriptStepFn> parse_touch(const ScriptArgs& args) {
  if (args.words.empty()) return Error{"touch takes down X Y, move X Y or up"};
  const std::string& what = args.words[0];
  if (what == "up") {
    if (args.words.size() != 1) return Error{"touch up takes no coordinates"};
    return with_input([](Input& input) { input.touch_up(); });
  }
  if (what != "down" && what != "move")
    return Error{"touch takes down, move or up, got '" + what + "'"};
  if (args.words.size() != 3) return Error{"touch " + what + " takes X Y in pixels"};
  const Result<double> x = number_of(args.words[1], "touch " + what + " X");
  if (!x) return x.error();
  const Result<double> y = number_of(args.words[2], "touch " + what + " Y");
  if (!y) return y.error();
  const Vec2 at{static_cast<float>(*x), static_cast<float>(*y)};
  if (what == "down") return with_input([at](Input& input) { input.touch_down(at); });
  return with_input([at](Input& input) { input.touch_move(at); });
}

Result<ScriptStepFn> parse_button(const ScriptArgs& args) {
  if (args.words.size() != 1) return Error{"button takes one button name"};
  return with_input([name = args.words[0]](Input& input) { input.press_named_button(name); });
}

Result<ScriptStepFn> parse_pref(const ScriptArgs& args) {
  if (args.words.size() < 3) return Error{"pref takes KEY int|float|text VALUE"};
  const std::string key = args.words[0];
  const std::string& type = args.words[1];
  if (type == "int") {
    if (args.words.size() != 3) return Error{"pref int takes one value"};
    const Result<int> value = integer_of(args.words[2], "pref int");
    if (!value) return value.error();
    return with_prefs([key, v = *value](Preferences& prefs) { prefs.set_int(key, v); });
  }
  if (type == "float") {
    if (args.words.size() != 3) return Error{"pref float takes one value"};
    const Result<double> value = number_of(args.words[2], "pref float");
    if (!value) return value.error();
    return with_prefs(
        [key, v = static_cast<float>(*value)](Preferences& prefs) { prefs.set_float(key, v); });
  }
  if (type == "text") {
    // The value is the rest of the line after KEY and "text", spaces and all.
    const std::string value = args.rest_after(2);
    return with_prefs([key, value](Preferences& prefs) { prefs.set_string(key, value); });
  }
  return Error{"pref type must be int, float or text, got '" + type + "'"};
}

// An action without arguments.
std::function<Result<ScriptStepFn>(const ScriptArgs&)> no_arguments(
    std::string name, std::function<void(Runtime&)> act) {
  return [name = std::move(name),
          act = std::move(act)](const ScriptArgs& args) -> Result<ScriptStepFn> {
    if (!args.words.empty()) return Error{name + " takes no arguments"};
    return with_runtime(act);
  };
}

Result<ScriptStepFn> parse_wait(const ScriptArgs& args) {
  if (args.words.size() < 2)
    return Error{"wait takes TIMEOUT WHAT [ARGS], e.g. wait 10 scene Game"};
  const Result<double> timeout_s = number_of(args.words[0], "wait TIMEOUT (seconds)");
  if (!timeout_s) return timeout_s.error();
  if (*timeout_s < 0.0) return Error{"wait TIMEOUT must not be negative"};
  Result<WaitCondition> condition = parse_wait_condition(args);
  if (!condition) return condition.error();
  return ScriptStepFn([timeout_s = *timeout_s, condition = std::move(*condition)](
                          ScriptContext& context) -> Result<ScriptStep> {
    const WaitCheck check = condition.check(context);
    if (check.holds) return ScriptStep::Done;
    if (context.waited_s < timeout_s) return ScriptStep::Waiting;
    char waited[32];
    std::snprintf(waited, sizeof waited, "%g", timeout_s);
    return Error{"waited " + std::string(waited) + " s for " + condition.what + "; " + check.found};
  });
}

// The picture is what the window shows when the line runs: the last frame drawn.
Result<ScriptStepFn> parse_screenshot(const ScriptArgs& args) {
  if (args.words.empty()) return Error{"screenshot takes the PNG file to write"};
  return ScriptStepFn([path = args.text](ScriptContext&) -> Result<ScriptStep> {
    Window* window = platform().window;
    if (!window) return Error{"screenshot: there is no window to take a picture of"};
    if (VoidResult saved = window->save_screenshot(path); !saved) return saved.error();
    log_info("screenshot: " + path);
    return ScriptStep::Done;
  });
}

}  // namespace

const std::vector<ScriptActionType>& script_action_types() {
  static const std::vector<ScriptActionType> types = {
      {"call", parse_call},
      {"key", parse_key},
      {"touch", parse_touch},
      {"button", parse_button},
      {"pref", parse_pref},
      {"pause", no_arguments("pause", [](Runtime& rt) { rt.application_pause(true); })},
      {"resume", no_arguments("resume", [](Runtime& rt) { rt.application_pause(false); })},
      {"quit", no_arguments("quit", [](Runtime& rt) { rt.request_quit(0); })},
      {"wait", parse_wait},
      {"screenshot", parse_screenshot},
  };
  return types;
}

}  // namespace tiltaim
