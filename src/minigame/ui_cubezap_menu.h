#pragma once
// The mini-game's menu: shown instead of the heads-up display while the game is paused or over,
// with the six best scores (the last finished game's entry in red; a place no game has taken yet
// shows a dash), a start button and the "Cancel" input that pauses. Start always begins a new
// game; there is no resume.
//
// The leaderboard lines are rebuilt (old lines removed at the end of the frame, six new ones
// made) whenever what they show differs from the last rebuild: the scores, the red entry, or the
// number of lines. Unchanged frames keep their lines, so their texts are not drawn anew.

#include <cstdint>
#include <vector>

#include "core/colour.h"
#include "core/component.h"
#include "core/handle.h"
#include "core/object_template.h"
#include "minigame/cubezap_manager.h"

namespace tiltaim {

class GameObject;

class UICubezapMenu : public Component {
  TILTAIM_COMPONENT(UICubezapMenu)
 public:
  static constexpr Colour kLastScoreColour{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr const char* kEmptyPlace = "\u2013";  // an en dash

  Ref<GameObject> _uiMenu;       // the menu
  ObjectTemplate _scoreText;     // one leaderboard line; carries a Text
  Ref<GameObject> _leaderboard;  // the lines' container
  Ref<GameObject> _hud;          // shown during play

  // Handler of CubezapManager::CurrentGameStatusCallback.
  void StatusUpdate(CubezapManager::Status status);
  void UpdateLeaderboard();
  void ButtonStart();
  void ButtonPause();

 protected:
  void on_start() override;
  void on_update() override;

 private:
  std::vector<std::int32_t> shown_scores_;
  std::int32_t shown_last_index_ = -1;
  Ref<GameObject> shown_first_line_;  // the first line the last rebuild made
};

}  // namespace tiltaim
