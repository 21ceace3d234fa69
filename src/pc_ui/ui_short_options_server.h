#pragma once
// The desktop's options bar: whether a phone is connected, and the pause/play, full-screen and
// exit buttons.
//
// Every frame: the connected or the disconnected status text is enabled (the other disabled) by
// whether the player registry holds anyone; the connected one reads how many phones are
// connected, which one drives and whether it is paused (ConnectedText). The buttons of
// _buttonUnavailableWhenServerOffline stop responding (they stay visible) while it holds no one.
// The pause/play picture follows the driving phone's pause state: _imagePause while the phone
// drives the pointer (press to pause), _imagePlay while it is paused (press to resume); without a
// driving phone it keeps its picture.
//
// Pause: the desktop's copy of the driving phone's GyroCalibrated flag is the phone's permission
// to drive. The cursor selector sets it when the phone connects and, while it is clear, neither
// moves the real cursor for that phone nor lets its presses through (releases still pass, so no
// button stays held); the phone is not told and keeps streaming. See
// desktop/server_cursor_select.h.
//
// Exit asks the connection manager for the press-twice leave: quit from "Lobby" or "Game", back
// to "Game" from the mini-game. In the mini-game the bar has no full-screen button (the scene
// owns the mode there).

#include <string>
#include <vector>

#include "core/component.h"
#include "core/game_object.h"
#include "core/handle.h"

namespace tiltaim {

class Button;
class Image;
class Text;

class UIShortOptionsServer : public Component {
  TILTAIM_COMPONENT(UIShortOptionsServer)
 public:
  Ref<Text> _textPlayerStatusConnected;
  Ref<Text> _textPlayerStatusDisconnected;
  // Buttons that work only while at least one phone is connected; may be empty.
  std::vector<Ref<Button>> _buttonUnavailableWhenServerOffline;
  Ref<Image> _imagePausePlay;
  std::string _imagePlay;   // picture name: shown while the driving phone is paused
  std::string _imagePause;  // picture name: shown while the driving phone drives
  Ref<GameObject> _buttonFullScreen;

  // "2 phones connected: Phone 2 (192.168.1.30) drives", "... is paused" while paused.
  std::string ConnectedText() const;

  // Flips the driving phone's pause state; nothing without a driving phone.
  void ButtonPause();
  void ButtonExit();
  void ButtonFullScreen();

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace tiltaim
