/*
 * Turns script text into a list of actions sorted by time and plays them against the running
 * instance. load_script reads a file and hands its text to parse_script, which checks each line
 * and gives up at the first bad one. ScriptRunner then walks the list with an index that only
 * moves forward, running what is due at each run_due call. Operations must be registered before a
 * script is parsed, because a call to an unknown name is rejected there and not at run time.
 */
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/input.h"
#include "core/log.h"
#include "core/operations.h"
#include "core/platform.h"
#include "core/preferences.h"

namespace tiltaim {
namespace {

// Stream extraction splits on any whitespace, so the carriage return of a Windows line ending
// never becomes part of a word.
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Accepts a word only if all of it is a finite number. std::stod stops at the first character it
// can't use, so "1.5x" gives 3 used characters out of 4 and fails. Words that are no number or out
// of range throw and also give false. `out` may have been written even then.
bool to_double(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

// The text after the first `n` words of `line`, trimmed at the start.
std::string rest_after_words(const std::string& line, int n) {
  // Each round skips blanks and then one word. For "2 pref name text a  b" with n = 4 the result
  // is "a  b", inner spaces kept. A line that ends with the n-th word gives an empty string.
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return {};
  }
  pos = line.find_first_not_of(" \t", pos);
  if (pos == std::string::npos) return {};
  std::string rest = line.substr(pos);
  // Trailing blanks go too, as does the carriage return that std::getline leaves on Windows line
  // endings.
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
    rest.pop_back();
  return rest;
}

}  // namespace

ScriptParseResult parse_script(const std::string& text, const std::string& file_name) {
  ScriptParseResult result;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Builds the error from the current line number and drops the actions read so far, so a bad
  // script never runs in part.
  auto fail = [&](const std::string& message) {
    result.error = file_name + ":" + std::to_string(number) + ": " + message;
    result.actions.clear();
    return result;
  };
  while (std::getline(in, line)) {
    ++number;
    const auto words = split_words(line);
    if (words.empty() || words[0][0] == '#') continue;
    ScriptAction a;
    a.line = number;
    if (!to_double(words[0], a.at_s) || a.at_s < 0.0)
      return fail("expected a time in seconds first, got '" + words[0] + "'");
    if (words.size() < 2) return fail("missing action after the time");
    const std::string& action = words[1];
    // Counts the words after the time and the action, so the first argument is words[2]. Each
    // branch must check argc before it reads an argument.
    const size_t argc = words.size() - 2;
    if (action == "call") {
      if (argc < 1 || argc > 2) return fail("call takes Type.Operation and at most one argument");
      a.kind = ScriptAction::Kind::Call;
      a.name = words[2];
      if (!Operations::instance().known(a.name)) return fail("no operation named " + a.name);
      if (argc == 2) a.arg = words[3];
    } else if (action == "key") {
      if (argc != 1) return fail("key takes one key name");
      // run() dereferences the looked-up key without a test, so an unknown name has to be stopped
      // here.
      if (!key_from_name(words[2])) return fail("unknown key '" + words[2] + "'");
      a.kind = ScriptAction::Kind::Key;
      a.name = words[2];
    } else if (action == "touch") {
      if (argc < 1) return fail("touch takes down X Y, move X Y or up");
      const std::string& what = words[2];
      if (what == "up") {
        if (argc != 1) return fail("touch up takes no coordinates");
        a.kind = ScriptAction::Kind::TouchUp;
      } else if (what == "down" || what == "move") {
        double x = 0, y = 0;
        // The count is tested first, and the short circuit keeps words[3] and words[4] from being
        // read on a short line.
        if (argc != 3 || !to_double(words[3], x) || !to_double(words[4], y))
          return fail("touch " + what + " takes X Y in pixels");
        a.kind = what == "down" ? ScriptAction::Kind::TouchDown : ScriptAction::Kind::TouchMove;
        a.position = {static_cast<float>(x), static_cast<float>(y)};
      } else {
        return fail("touch takes down, move or up, got '" + what + "'");
      }
    } else if (action == "button") {
      // Only the count is checked; the button name itself goes to the input unverified.
      if (argc != 1) return fail("button takes one button name");
      a.kind = ScriptAction::Kind::Button;
      a.name = words[2];
    } else if (action == "pref") {
      // The minimum of three holds for text as well, so an empty text value is an error.
      if (argc < 3) return fail("pref takes KEY int|float|text VALUE");
      a.name = words[2];
      const std::string& type = words[3];
      if (type == "int") {
        if (argc != 3) return fail("pref int takes one value");
        auto [p, ec] =
            std::from_chars(words[4].data(), words[4].data() + words[4].size(), a.int_value);
        // The whole word must be used: "12x" stops at the x and fails. A value too large for int
        // sets ec, and std::from_chars takes no leading plus sign.
        if (ec != std::errc() || p != words[4].data() + words[4].size())
          return fail("pref int needs an integer, got '" + words[4] + "'");
        a.kind = ScriptAction::Kind::PrefInt;
      } else if (type == "float") {
        double v = 0;
        if (argc != 3 || !to_double(words[4], v)) return fail("pref float needs a number");
        a.float_value = static_cast<float>(v);
        a.kind = ScriptAction::Kind::PrefFloat;
      } else if (type == "text") {
        // Taken from the raw line, not from the words, so that runs of spaces inside the value
        // survive. The 4 skipped words are the time, "pref", the key and "text".
        a.arg = rest_after_words(line, 4);
        a.kind = ScriptAction::Kind::PrefText;
      } else {
        return fail("pref type must be int, float or text, got '" + type + "'");
      }
    } else if (action == "pause" || action == "resume" || action == "quit") {
      if (argc != 0) return fail(action + " takes no arguments");
      a.kind = action == "pause"    ? ScriptAction::Kind::Pause
               : action == "resume" ? ScriptAction::Kind::Resume
                                    : ScriptAction::Kind::Quit;
    } else {
      return fail("unknown action '" + action + "'");
    }
    result.actions.push_back(std::move(a));
  }
  // Lines may come in any time order. Those with equal times keep their order in the file, so a
  // touch down and a touch up at the same second stay in sequence.
  std::stable_sort(result.actions.begin(), result.actions.end(),
                   [](const ScriptAction& x, const ScriptAction& y) { return x.at_s < y.at_s; });
  return result;
}

ScriptParseResult load_script(const std::string& path) {
  // Binary mode leaves line endings as they are; the parser copes with both kinds.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ScriptParseResult r;
    r.error = path + ": cannot read the script file";
    return r;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_script(text.str(), path);
}

void ScriptRunner::run_due(Runtime& runtime) {
  // The loop stops at the first action that is not yet due, which is right only because the list
  // is sorted. After a long frame several actions run in one call: with times 0.5 and 0.6 and the
  // clock at 0.7, both run now.
  while (next_ < actions_.size() && actions_[next_].at_s <= runtime.time().unscaled_time_s) {
    run(runtime, actions_[next_]);
    ++next_;
  }
}

void ScriptRunner::run(Runtime& runtime, const ScriptAction& a) {
  // Input and preferences may each be null. Actions that need the missing one are then skipped
  // without a message and still count as done.
  Input* input = platform().input;
  Preferences* prefs = platform().prefs;
  const std::string where = "script line " + std::to_string(a.line) + ": ";
  switch (a.kind) {
    case ScriptAction::Kind::Call: {
      std::string error;
      // A failed call is logged with its script line, and the script carries on.
      if (Operations::instance().call(a.name, a.arg, &error) != CallResult::Ok)
        log_error(where + error);
      break;
    }
    case ScriptAction::Kind::Key:
      if (input) {
        // Press and release happen in the same call, so a script can't hold a key down.
        input->press_key(*key_from_name(a.name));
        input->release_key(*key_from_name(a.name));
      }
      break;
    case ScriptAction::Kind::TouchDown:
      if (input) input->touch_down(a.position);
      break;
    case ScriptAction::Kind::TouchMove:
      if (input) input->touch_move(a.position);
      break;
    case ScriptAction::Kind::TouchUp:
      if (input) input->touch_up();
      break;
    case ScriptAction::Kind::Button:
      if (input) input->press_named_button(a.name);
      break;
    case ScriptAction::Kind::PrefInt:
      if (prefs) prefs->set_int(a.name, a.int_value);
      break;
    case ScriptAction::Kind::PrefFloat:
      if (prefs) prefs->set_float(a.name, a.float_value);
      break;
    case ScriptAction::Kind::PrefText:
      // Parsed text actions always carry a value; the fallback covers an action built without one.
      if (prefs) prefs->set_string(a.name, a.arg.value_or(""));
      break;
    case ScriptAction::Kind::Pause:
      runtime.application_pause(true);
      break;
    case ScriptAction::Kind::Resume:
      runtime.application_pause(false);
      break;
    case ScriptAction::Kind::Quit:
      runtime.request_quit(0);
      break;
  }
}

}  // namespace tiltaim
