/*
 * Swaps the heads-up display and the menu on each status change and keeps the score lines in step
 * with the leaderboard. UpdateLeaderboard stores what it has just shown, and on_update compares
 * that with the live scores to decide on a rebuild. The buttons and "Cancel" only call
 * CubezapManager; the panels change when its status callback arrives.
 */
#include "minigame/ui_cubezap_menu.h"

#include <string>

#include "core/game_object.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/text.h"
#include "minigame/scoring.h"

namespace tiltaim {

void UICubezapMenu::on_start() {
  CubezapManager::state(game_object().runtime())
      .CurrentGameStatusCallback.subscribe(
          *this, [this](CubezapManager::Status status) { StatusUpdate(status); });
}

void UICubezapMenu::StatusUpdate(CubezapManager::Status status) {
  const bool in_game = status == CubezapManager::Status::InGame;
  if (GameObject* hud = _hud.get()) hud->set_active(in_game);
  if (GameObject* menu = _uiMenu.get()) menu->set_active(!in_game);
  if (!in_game) UpdateLeaderboard();
}

void UICubezapMenu::UpdateLeaderboard() {
  GameObject* list = _leaderboard.get();
  if (!list) return;
  // The old lines stay children until the frame ends, so the indices hold here, and the new lines
  // are added only after this loop has passed.
  for (size_t i = 0; i < list->child_count(); ++i) list->runtime().destroy(list->child(i));
  const std::vector<std::int32_t>& board = Scoring::Leaderboard();
  shown_first_line_.reset();
  for (size_t i = 0; i < board.size(); ++i) {
    GameObject& line = _scoreText.instantiate(list->runtime(), list);
    // Stands for the whole set: once this line is destroyed the handle reads empty, and on_update
    // rebuilds the list.
    if (i == 0) shown_first_line_ = Ref<GameObject>(&line);
    // Inactive children are searched too, so a line whose Text is switched off still gets its
    // score.
    if (auto* text = line.get_component_in_children<Text>(IncludeInactive::Yes)) {
      // A stored score is never below 0 and 0 never enters: a 0 is a place no game has taken.
      text->text = board[i] > 0 ? std::to_string(board[i]) : std::string(kEmptyPlace);
      // The index is -1 when the last game made no entry, which matches no line, so none is
      // coloured.
      if (static_cast<std::int32_t>(i) == Scoring::state(game_object().runtime())._lastScoreIndex)
        text->colour = kLastScoreColour;
    }
  }
  shown_scores_ = board;
  shown_last_index_ = Scoring::state(game_object().runtime())._lastScoreIndex;
}

void UICubezapMenu::ButtonStart() {
  CubezapManager::RestartGame();
}

void UICubezapMenu::ButtonPause() {
  CubezapManager::set_CurrentGameStatus(CubezapManager::Status::Pause);
}

void UICubezapMenu::on_update() {
  if (const Input* input = platform().input; input && input->button_down("Cancel"))
    CubezapManager::set_CurrentGameStatus(CubezapManager::Status::Pause);
  // Compared after the "Cancel" check, because the pause may already have rebuilt the lines
  // through StatusUpdate, and then nothing differs.
  const bool same = shown_scores_ == Scoring::Leaderboard() &&
                    shown_last_index_ == Scoring::state(game_object().runtime())._lastScoreIndex &&
                    shown_first_line_;
  if (!same) UpdateLeaderboard();
}

}  // namespace tiltaim
