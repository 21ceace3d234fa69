#pragma once
// The server browser and connection guide of the lobby. Every frame it re-evaluates which help
// panel the guide shows (no network, looking, found, connecting; on the desktop: a phone is
// connected) and, on the phone, rebuilds the list of heard desktops whenever what it shows
// changes: a desktop heard or gone, renamed, with another key or pairing. A desktop pressed in
// the list stays shown as pressed across rebuilds.
// With --verbose, each state change logs "guide: STATE" and each rebuild logs the entries'
// labels ("server list: 1 entry: NAME\nADDRESS", line breaks written as \n).
// The connect button looks inactive (a plain panel, muted caption) while the list is empty, as
// a press then only points at the guide; it stays pressable for that.
// A paired desktop's entry may list several addresses announcing its key, of which only one
// can prove it: the browser connects to them in turn (ConnectInTurn), moving on whenever a
// connection ends, or shows another key, before the desktop there proved the entry's key.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "connection/tutorial_state.h"
#include "core/colour.h"
#include "core/component.h"
#include "core/handle.h"
#include "core/object_template.h"

namespace tiltaim {

class AnnouncementTable;
class Animator;
class GameObject;
class Image;
class NetworkLayer;
class Text;
struct ReceivedAnnouncement;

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
  // The connect button's background and caption, whose looks follow whether anything is listed;
  // the background's colour at the first frame is its active look.
  Ref<Image> _connectButtonImage;
  Ref<Text> _connectButtonCaption;

  TutorialState CurrentTutorialState() const { return _currentTutorialState; }
  // Shows the new state's panel alone; setting the current state again changes nothing.
  void CurrentTutorialState(TutorialState state);

  // Presses the first entry, or with an empty list plays the guide's "Tuto" animation.
  void ButtonConnectToSelected();
  // Connects to the entry of a paired desktop: to its first address, then, each time the
  // connection ends or the desktop there shows another key before it proved the entry's key,
  // to the next address that the table (or, when the table was replaced, the entry as pressed)
  // lists for that key and that was not tried yet; at most kMostAddressesTried in all. Ends
  // once a desktop proved the key. Ignored while the networking layer is active.
  void ConnectInTurn(const ReceivedAnnouncement& entry);
  // Addresses one press tries at most: forgeries that copy a paired key keep coming, and each
  // costs a connection attempt (up to the connect timeout when nobody answers there).
  static constexpr std::size_t kMostAddressesTried = 8;
  // The address being tried for a press, or empty when no turn is running.
  std::string AddressInTurn() const { return turn_ ? turn_->address : std::string(); }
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
  // Gives the connect button its active look when the list has an entry, else the inactive one.
  void show_connect_button();

  // Moves a running turn on: done once the key is proved, the next address once the attempt
  // ended (or showed another key) without proving it.
  void follow_turn(NetworkLayer& network, const AnnouncementTable* table);
  void try_in_turn(const std::string& address);

  // One press of a paired desktop's entry, while its addresses are tried.
  struct Turn {
    std::string fingerprint;              // the key the entry announces
    std::string name;                     // shown, for the log
    std::vector<std::string> as_pressed;  // the entry's addresses when pressed, in order
    std::set<std::string> tried;          // every address tried so far, `address` among them
    std::string address;                  // being tried
  };
  std::optional<Turn> turn_;
  TutorialState _currentTutorialState = TutorialState::None;
  // The table revision the entries show; 0: none yet.
  std::uint64_t shown_revision_ = 0;
  // The connect button's active colour, taken at its first look.
  std::optional<Colour> connect_active_colour_;
};

}  // namespace tiltaim
