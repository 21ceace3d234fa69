#include "app/script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/log.h"
#include "core/number_text.h"
#include "core/text_file.h"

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

bool to_seconds(const std::string& s, double& out) {
  const std::optional<double> seconds = decimal_from_text(s);
  if (!seconds || *seconds < 0.0) return false;
  out = *seconds;
  return true;
}

// The text after the first `n` words of `line`, trimmed at both ends.
std::string rest_after_words(const std::string& line, size_t n) {
  size_t pos = 0;
  for (size_t i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return {};
  }
  pos = line.find_first_not_of(" \t", pos);
  if (pos == std::string::npos) return {};
  std::string rest = line.substr(pos);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
    rest.pop_back();
  return rest;
}

const ScriptActionType* find_action_type(const std::string& name) {
  for (const ScriptActionType& type : script_action_types())
    if (type.name == name) return &type;
  return nullptr;
}

// Puts each segment (the lines up to and including a wait) in time order, stable.
void order_segments(std::vector<ScriptAction>& actions) {
  auto begin = actions.begin();
  while (begin != actions.end()) {
    auto end = std::find_if(begin, actions.end(), [](const ScriptAction& a) { return a.wait; });
    std::stable_sort(begin, end,
                     [](const ScriptAction& x, const ScriptAction& y) { return x.at_s < y.at_s; });
    begin = end == actions.end() ? end : end + 1;
  }
}

}  // namespace

std::string ScriptArgs::rest_after(size_t n) const {
  return rest_after_words(text, n);
}

Result<std::vector<ScriptAction>> parse_script(const std::string& text,
                                               const std::string& file_name) {
  std::vector<ScriptAction> actions;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  double previous_at_s = 0.0;  // time of the line above, in its segment
  const auto fail = [&](const std::string& message) {
    return Error{file_name + ":" + std::to_string(number) + ": " + message};
  };
  while (std::getline(in, line)) {
    ++number;
    const auto words = split_words(line);
    if (words.empty() || words[0][0] == '#') continue;
    ScriptAction a;
    a.line = number;
    a.at_s = previous_at_s;
    size_t action_word = 0;
    if (to_seconds(words[0], a.at_s)) {
      action_word = 1;
    } else if (!find_action_type(words[0])) {
      return fail("expected a time in seconds or an action first, got '" + words[0] + "'");
    }
    if (words.size() <= action_word) return fail("missing action after the time");
    const ScriptActionType* type = find_action_type(words[action_word]);
    if (!type) return fail("unknown action '" + words[action_word] + "'");

    ScriptArgs args;
    args.words.assign(words.begin() + static_cast<std::ptrdiff_t>(action_word) + 1, words.end());
    args.text = rest_after_words(line, action_word + 1);
    Result<ScriptStepFn> step = type->parse(args);
    if (!step) return fail(step.error().message);
    a.step = std::move(*step);
    a.wait = type->name == "wait";
    a.reads_log = a.wait && args.words.size() > 1 && args.words[1] == "log";
    a.shows_frame = type->name == "screenshot";
    a.text = rest_after_words(line, action_word);
    previous_at_s = a.wait ? 0.0 : a.at_s;
    actions.push_back(std::move(a));
  }
  order_segments(actions);
  return actions;
}

Result<std::vector<ScriptAction>> load_script(const std::string& path) {
  const Result<std::string> text = read_named_file(path, "the script file", "--script FILE");
  if (!text) return text.error();
  return parse_script(*text, path);
}

ScriptRunner::ScriptRunner(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {
  observe_log_while_needed();
}

void ScriptRunner::observe_log_while_needed() {
  const bool needed =
      std::any_of(actions_.begin() + static_cast<std::ptrdiff_t>(next_), actions_.end(),
                  [](const ScriptAction& a) { return a.reads_log; });
  if (needed && !log_observer_) {
    log_observer_ = std::make_unique<LogObserver>(
        [this](const LogLine& line) { log_lines_.push_back(line.text); });
  } else if (!needed && log_observer_) {
    log_observer_.reset();
    log_lines_.clear();
  }
}

bool ScriptRunner::take_log_line_containing(const std::string& part) {
  const auto found = std::find_if(log_lines_.begin(), log_lines_.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  });
  if (found == log_lines_.end()) return false;
  log_lines_.erase(log_lines_.begin(), found + 1);
  return true;
}

void ScriptRunner::run_due(Runtime& runtime) {
  const double now_s = runtime.time().unscaled_time_s;
  bool ran_one = false;  // in this frame
  while (next_ < actions_.size()) {
    ScriptAction& action = actions_[next_];
    if (action.shows_frame && ran_one) return;
    ran_one = true;
    if (action_start_s_ < 0.0) {
      if (now_s < segment_start_s_ + action.at_s) return;
      action_start_s_ = now_s;
    }
    ScriptContext context{runtime, *this, action.line, now_s - action_start_s_};
    const Result<ScriptStep> step = action.step(context);
    if (!step) {
      log_error("script line " + std::to_string(action.line) + " (" + action.text +
                "): " + step.error().message);
      runtime.request_quit(kScriptFailedExitCode);
      next_ = actions_.size();
      observe_log_while_needed();
      return;
    }
    if (*step == ScriptStep::Waiting) return;
    if (action.wait) segment_start_s_ = now_s;
    action_start_s_ = -1.0;
    ++next_;
    if (action.reads_log) observe_log_while_needed();
  }
}

}  // namespace tiltaim
