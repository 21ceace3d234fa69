#pragma once
// What the menu shows first when a game is lost: "Game over", the final score and its place
// among the six best, with "Play again" and "Menu" buttons, in place of the menu's own card. The
// score is taken when the status becomes GameOver (the loss zone sets the status before it raises
// the game-end event, which enters the score and resets it); the place follows from the entry the
// game made (Scoring::_lastScoreIndex) once the leaderboard has it.
//
// The menu's card, with the leaderboard and the game's entry in red, comes back by the Menu
// button, by a press of "Fire" or "Reload" away from this card (not sooner than
// kPressesAfter_s, so the last shots of a lost game do not skip it), or by itself after
// kShownFor_s. Both count real time: the game clock stands still while the game is over. A pause
// ("Cancel") or a new game puts the menu's card back at once.

#include <cstdint>
#include <string>

#include "core/component.h"
#include "core/handle.h"
#include "minigame/cubezap_manager.h"

namespace tiltaim {

class Canvas;
class GameObject;
class RectTransform;
class Text;

class UICubezapGameOver : public Component {
  TILTAIM_COMPONENT(UICubezapGameOver)
 public:
  static constexpr float kShownFor_s = 10.0f;
  static constexpr float kPressesAfter_s = 1.0f;

  Ref<GameObject> _gameOverCard;  // shown after a game is lost
  Ref<GameObject> _menuCard;      // the menu's own card, hidden meanwhile
  Ref<Canvas> _canvas;            // the cards' canvas: where a press lands
  Ref<Text> _textScore;           // the final score
  Ref<Text> _textPlace;           // its place, from place_text
  Ref<Text> _textCountdown;       // how soon the menu's card comes back

  // What the card says about a score and the entry it made (-1: none).
  static std::string place_text(std::int32_t score, std::int32_t entry_index);

  bool shown() const { return shown_; }
  std::int32_t final_score() const { return final_score_; }

  // Handler of CubezapManager::CurrentGameStatusCallback.
  void StatusUpdate(CubezapManager::Status status);
  // The Menu button: the menu's card now.
  void ButtonMenu();

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void show(bool game_over);
  bool pressed_away_from_card() const;

  bool shown_ = false;
  std::int32_t final_score_ = 0;
  double shown_at_s_ = 0.0;  // unscaled time
  int shown_seconds_left_ = -1;
};

}  // namespace tiltaim
