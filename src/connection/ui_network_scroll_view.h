#pragma once
// The server browser and connection guide of the lobby. Every frame it re-evaluates which help
// panel the guide shows (no network, looking, found, connecting; on the desktop: a phone is
// connected) and, on the phone, rebuilds the list of heard desktops whenever what it shows
// changes: a desktop heard or gone, renamed, with another key or pairing. A desktop pressed in
// the list stays shown as pressed across rebuilds.
// With --verbose, each state change logs "guide: STATE" and each rebuild logs the entries'
// labels ("server list: 1 entry: > NAME\nADDRESS", line breaks written as \n).

#include <cstdint>

#include "connection/tutorial_state.h"
#include "core/component.h"
#include "core/handle.h"
#include "core/object_template.h"

namespace tiltaim {

class AnnouncementTable;
class Animator;
class GameObject;
class Text;

class UINetworkScrollView : public Component {
  TILTAIM_COMPONENT(UINetworkScrollView)
 public:
  // The template of one entry; a copy carries a UINetworkButton on its root or below it.
  ObjectTemplate _singletonButtonList;
  Ref<GameObject> _tutorialPanelNoNetwork;
  Ref<GameObject> _tutorialPanelLookingForServer;
  Ref<GameObject> _tutorialPanelServerFound;
  Ref<GameObject> _tutorialPanelConnectionInProgress;
  Ref<GameObject> _tutorialPanelConnected;
  // Shown while the desktop asks its user to accept this phone; `_pairingCodeText` on it reads
  // "Waiting for the desktop to accept" with the code that both screens show.
  Ref<GameObject> _tutorialPanelWaitingForAccept;
  Ref<Text> _pairingCodeText;
  Ref<Animator> _tutorialAnimator;  // receives the trigger "Tuto"
  // The list's container; its children are the entries, in table order.
  Ref<GameObject> _scrollViewContent;

  TutorialState CurrentTutorialState() const { return _currentTutorialState; }
  // Shows the new state's panel alone; setting the current state again changes nothing.
  void CurrentTutorialState(TutorialState state);

  // Presses the first entry, or with an empty list plays the guide's "Tuto" animation.
  void ButtonConnectToSelected();
  // Rebuilds the entries from the received table when its entries changed since the last
  // rebuild (or the list's children no longer match them).
  void RefreshNetworkList();
  // The per-role halves of the per-frame evaluation (discovery's table must exist).
  void ClientUpdate();
  void ServerUpdate();

 protected:
  void on_update() override;

 private:
  // The per-frame halves and the rebuild, on a table that exists.
  void server_update(const AnnouncementTable& table);
  void client_update(const AnnouncementTable& table);
  void refresh_list(const AnnouncementTable& table);
  // Found, else looking on a local-area network, else no network.
  void set_state_without_connection(bool heard_any);

  TutorialState _currentTutorialState = TutorialState::None;
  // The table revision the entries show; 0: none yet.
  std::uint64_t shown_revision_ = 0;
};

}  // namespace tiltaim
