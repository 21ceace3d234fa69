/*
 * Swaps the game-over card and the menu's card through show(), the one place that sets shown_. The
 * status handler opens the card with the score it has just read; from then on on_update refreshes
 * the place, writes the countdown and closes the card on time or on a press outside it. While the
 * card is hidden, on_update does nothing.
 */
#include "minigame/ui_cubezap_game_over.h"

#include <cmath>

#include "core/game_object.h"
#include "core/input.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_transform.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "minigame/scoring.h"

namespace tiltaim {
namespace {

// Right for 1 to 20, which covers the six places.
std::string ordinal(int n) {
  const char* suffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

}  // namespace

// entry_index counts from 0, so 2 reads "3rd of the six best scores". The score is tested first,
// so a game without points gets its own text whatever the index.
std::string UICubezapGameOver::place_text(std::int32_t score, std::int32_t entry_index) {
  if (score <= 0) return "No points this time";
  if (entry_index == 0) return "A new best score!";
  if (entry_index > 0) return ordinal(entry_index + 1) + " of the six best scores";
  return "Not among the six best scores";
}

void UICubezapGameOver::on_start() {
  CubezapManager::state(game_object().runtime())
      .CurrentGameStatusCallback.subscribe(
          *this, [this](CubezapManager::Status status) { StatusUpdate(status); });
}

void UICubezapGameOver::StatusUpdate(CubezapManager::Status status) {
  // A repeated GameOver while the card is up is ignored; otherwise it would read the score again,
  // perhaps after its reset, and restart the countdown.
  if (status == CubezapManager::Status::GameOver && !shown_) {
    // Before the game-end event resets it.
    final_score_ = Scoring::state(game_object().runtime())._currentScore;
    show(true);
  } else if (status != CubezapManager::Status::GameOver) {
    // Runs even when this card was not up, which makes sure the menu's own card is active for the
    // next time the menu shows.
    show(false);
  }
}

void UICubezapGameOver::ButtonMenu() {
  show(false);
}

void UICubezapGameOver::show(bool game_over) {
  shown_ = game_over;
  if (GameObject* card = _gameOverCard.get()) card->set_active(game_over);
  if (GameObject* card = _menuCard.get()) card->set_active(!game_over);
  if (!game_over) return;
  shown_at_s_ = game_object().runtime().time().unscaled_time_s;
  // No countdown value equals -1, so the next update is sure to write the text.
  shown_seconds_left_ = -1;
  if (Text* score = _textScore.get()) score->text = std::to_string(final_score_);
  // Index -1 stands in until the entry is made; on_update then corrects the text.
  if (Text* place = _textPlace.get()) place->text = place_text(final_score_, -1);
}

bool UICubezapGameOver::pressed_away_from_card() const {
  const Input* input = platform().input;
  if (!input || !(input->button_down("Fire") || input->button_down("Reload"))) return false;
  const GameObject* card = _gameOverCard.get();
  const RectTransform* rect = card ? card->get_component<RectTransform>() : nullptr;
  const Canvas* canvas = _canvas.get();
  // With no rectangle or canvas to test against, any press counts as away, so the card can still
  // be dismissed.
  if (!rect || !canvas) return true;
  // The mouse is in window pixels and the card's rectangle in canvas units, so the point is
  // converted before the test.
  const Vec2 at = CanvasTransform::of(*canvas).to_canvas(input->mouse_position_px());
  return !rect->screen_rect().contains(at);
}

void UICubezapGameOver::on_update() {
  if (!shown_) return;
  // The entry is made by the game-end event, after the status changed.
  const std::int32_t entry = Scoring::state(game_object().runtime())._lastScoreIndex;
  if (Text* place = _textPlace.get()) place->text = place_text(final_score_, entry);
  const double shown_for_s = game_object().runtime().time().unscaled_time_s - shown_at_s_;
  if (shown_for_s >= kShownFor_s || (shown_for_s >= kPressesAfter_s && pressed_away_from_card())) {
    show(false);
    return;
  }
  // The time shown is below kShownFor_s here, so the count runs from 10 down to 1: after 0.2 s it
  // is ceil(9.8) = 10, after 9.5 s it is 1. The text is written only when that number changes.
  const int left = static_cast<int>(std::ceil(kShownFor_s - shown_for_s));
  if (left != shown_seconds_left_) {
    shown_seconds_left_ = left;
    if (Text* countdown = _textCountdown.get())
      countdown->text = "The menu in " + std::to_string(left) + " s";
  }
}

}  // namespace tiltaim
