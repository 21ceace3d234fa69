#include "app/script_waits.h"

#include <vector>

#include "connection/network_player_manager.h"
#include "connection/tutorial_state.h"
#include "connection/ui_network_scroll_view.h"
#include "core/number_text.h"

namespace tiltaim {
namespace {

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

Result<WaitCondition> wait_for_scene(const std::string& name) {
  return WaitCondition{"scene " + quoted(name), [name](ScriptContext& context) {
                         const std::string& active = context.runtime.active_scene();
                         return WaitCheck{active == name, "the active scene is " + quoted(active)};
                       }};
}

Result<WaitCondition> wait_for_log(const std::string& text) {
  return WaitCondition{
      "a log line containing " + quoted(text), [text](ScriptContext& context) {
        return WaitCheck{context.runner.take_log_line_containing(text), "no such line was logged"};
      }};
}

Result<WaitCondition> wait_for_guide(const std::string& name) {
  const std::vector<TutorialState> states = {
      TutorialState::NoNetwork,   TutorialState::LookingForServer,
      TutorialState::ServerFound, TutorialState::ConnectionInProgress,
      TutorialState::Connected,   TutorialState::WaitingForAccept};
  std::string names;
  for (TutorialState state : states) {
    if (tutorial_state_name(state) == name)
      return WaitCondition{
          "the guide in " + name, [state](ScriptContext& context) {
            const auto* browser = context.runtime.find_first_active<UINetworkScrollView>();
            if (!browser) return WaitCheck{false, "there is no server browser"};
            const TutorialState now = browser->CurrentTutorialState();
            return WaitCheck{now == state,
                             "the guide is in " + std::string(tutorial_state_name(now))};
          }};
    names += (names.empty() ? "" : ", ") + std::string(tutorial_state_name(state));
  }
  return Error{"unknown guide state '" + name + "'; give one of " + names};
}

Result<WaitCondition> wait_for_players(const std::string& count_text) {
  const std::optional<size_t> parsed = integer_from_text<size_t>(count_text);
  if (!parsed) return Error{"wait players needs a number of players, got '" + count_text + "'"};
  const size_t count = *parsed;
  return WaitCondition{
      std::to_string(count) + " players in the registry", [count](ScriptContext&) {
        const size_t now = NetworkPlayerManager::GetAllPlayerGameObject().size();
        return WaitCheck{now == count, "the registry holds " + std::to_string(now)};
      }};
}

}  // namespace

Result<WaitCondition> parse_wait_condition(const ScriptArgs& args) {
  const std::string& what = args.words.at(1);
  if (what == "log") {
    const std::string text = args.rest_after(2);
    if (text.empty()) return Error{"wait log takes the text to wait for"};
    return wait_for_log(text);
  }
  if (args.words.size() != 3) {
    if (what == "scene" || what == "guide" || what == "players")
      return Error{"wait " + what + " takes one value"};
    return Error{"wait takes scene NAME, log TEXT, guide STATE or players N, got '" + what + "'"};
  }
  if (what == "scene") return wait_for_scene(args.words[2]);
  if (what == "guide") return wait_for_guide(args.words[2]);
  if (what == "players") return wait_for_players(args.words[2]);
  return Error{"wait takes scene NAME, log TEXT, guide STATE or players N, got '" + what + "'"};
}

}  // namespace tiltaim
