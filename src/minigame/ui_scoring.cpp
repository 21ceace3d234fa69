/*
 * Writes the score when it changes and eases the multiplier display a little each frame. The shown
 * multiplier is kept in two places, its whole part in currentMultiplicatorDisplay and its fraction
 * in the ring's fill amount, so the two must change together.
 */
#include "minigame/ui_scoring.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "minigame/scoring.h"

namespace tiltaim {

void UIScoring::on_start() {
  Scoring::state(game_object().runtime()).ScoreChanged.subscribe(*this, [this] { ScoreUpdate(); });
  ScoreUpdate();
}

void UIScoring::ScoreUpdate() {
  const int score = Scoring::currentScore();
  if (Text* text = _textScore.get()) text->text = std::to_string(score);
  if (score != 0)
    if (Animator* anim = _animScore.get()) anim->set_trigger("Start");
}

void UIScoring::on_update() {
  Image* ring = _multiplicatorRound.get();
  if (!ring) return;
  int& shown = currentMultiplicatorDisplay;
  const float m = Scoring::currentMultiplicator();
  const float whole = std::floor(m);
  // Capped at 1 so that a frame longer than a second lands on the multiplier and does not
  // overshoot it.
  const float dt = std::clamp(game_object().runtime().time().delta_s, 0.0f, 1.0f);
  const float from = ring->fill_amount() + static_cast<float>(shown);
  // With level 1, fill 0.5, m = 3 and dt = 0.1, the value goes from 1.5 to 1.65 and the fill to
  // 0.65.
  const float value = from + (m - from) * dt;
  ring->set_fill_amount(value - static_cast<float>(shown));
  const bool full =
      ring->fill_amount() >= 1.0f ||
      (whole > static_cast<float>(shown) && ring->fill_amount() >= 1.0f - kFullRingTolerance);
  if (full) {
    ++shown;
    if (Text* text = _textMultiplicator.get()) text->text = std::to_string(shown);
    ring->set_fill_amount(0.0f);
    if (Animator* anim = _animMulti.get()) anim->set_trigger("Start");
  }
  // A value below the level leaves the fill at exactly 0, as the ring limits it, so comparing with
  // 0.0f is reliable: level 3, fill 0.2, m = 1 and dt = 0.1 give 2.98, and the level drops to 2.
  if (ring->fill_amount() == 0.0f && whole < static_cast<float>(shown)) {
    --shown;
    if (Text* text = _textMultiplicator.get()) text->text = std::to_string(shown);
  }
}

}  // namespace tiltaim
